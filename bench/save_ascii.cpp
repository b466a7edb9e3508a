// Saving the ASCII scene of 10,000 objects (the scene of the load benchmark,
// loaded) beside the bare XML library underneath building the same document
// in memory and writing it, timed in paired rounds (see qvBenchSide): a
// comparison with the floor the XML library sets. So that both sides do the
// same work, the timed save is the saver's build of the document and its
// plain write to the file, without what save() adds around them: the check
// for bone links the file would not keep, and the transaction that writes
// beside the file, flushes it to the disk and moves it into place. One saver
// serves every round, as the scene storage reuses the saver registered for
// the ending. Both sides build their document and write the file inside the
// timing and destroy the document outside it. Reports the CPU time per
// object of each and their ratio, a median of repetitions.
#include "qvbenchcontext.h"
#include "io/qvqsaloader.h"
#include "io/qvqsasaver.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvbenchscene.h"
#include "qvbenchpaired.h"
#include "qvxmldocument.h"
#include "qvxmlfstream.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
std::string tempFile(const char* what)
{
    return "/tmp/qv_save_ascii_" + std::string(what) + "_" + std::to_string(::getpid()) + ".qsa";
}

const std::string& sceneFile()
{
    static const std::string name = tempFile("scene");
    return name;
}

qvSceneRoot* g_pScene = nullptr;

// One node of the saved document, as plain texts: what the bare library is
// given to build the same document from. Kept in document order with the
// number of children, so that building it needs no recursion.
struct Record
{
    pugi::xml_node_type type;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string value;
    size_t children;
};

// The nodes of the file the saver wrote, below the document and after the
// declaration, in document order.
std::vector<Record> recordsOf(const std::string& file)
{
    pugi::xml_document parsed;
    parsed.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single);
    std::vector<Record> records;
    std::vector<pugi::xml_node> pending;
    for (pugi::xml_node node = parsed.last_child(); node; node = node.previous_sibling())
        pending.push_back(node);
    while (!pending.empty())
    {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        Record record{node.type(), node.name(), {}, node.value(), 0};
        for (pugi::xml_attribute attribute : node.attributes())
            record.attributes.emplace_back(attribute.name(), attribute.value());
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        {
            pending.push_back(child);
            ++record.children;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Builds the records into the document, as a program on the bare library
// that holds the same texts would.
void build(pugi::xml_document& document, const std::vector<Record>& records)
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    // The parent of the next record, with the children it still waits for.
    std::vector<std::pair<pugi::xml_node, size_t>> open;
    open.emplace_back(document, records.size());
    for (const Record& record : records)
    {
        while (open.back().second == 0)
            open.pop_back();
        --open.back().second;
        pugi::xml_node parent = open.back().first;
        switch (record.type)
        {
        case pugi::node_element:
        {
            pugi::xml_node element = parent.append_child(record.name.c_str());
            for (const auto& attribute : record.attributes)
                element.append_attribute(attribute.first.c_str()) = attribute.second.c_str();
            open.emplace_back(element, record.children);
            break;
        }
        case pugi::node_comment:
        case pugi::node_pcdata:
            parent.append_child(record.type).set_value(record.value.c_str());
            break;
        default:
            break;
        }
    }
}

// The save beside the bare library's build and write of the same document.
void BM_AsciiSave(benchmark::State& state)
{
    qvQSASaver saver;
    const std::string file = tempFile("saved");
    std::unique_ptr<qvXMLDocument> document;
    saver.save(g_pScene, file);
    const std::vector<Record> records = recordsOf(file);
    std::remove(file.c_str());
    const std::string bareFile = tempFile("pugixml");
    std::unique_ptr<pugi::xml_document> bare;
    qvTimePairedSides(
        state,
        {{"save", qvBenchScene::kObjects,
          [&] {
              document = std::make_unique<qvXMLDocument>();
              if (!saver.buildDocument(g_pScene, file, *document))
                  return false;
              qvXMLFStream().writeDocument(*document);
              return true;
          },
          [&] { document.reset(); }},
         {"pugixml", qvBenchScene::kObjects,
          [&] {
              bare = std::make_unique<pugi::xml_document>();
              build(*bare, records);
              return bare->save_file(bareFile.c_str(), "\t", pugi::format_default, pugi::encoding_utf8);
          },
          [&] { bare.reset(); }}},
        {{"save", "pugixml"}});
    std::remove(file.c_str());
    std::remove(bareFile.c_str());
}
}

int main(int argc, char** argv)
{
    if (!qvBenchMakeContext())
        return 1;
    initSceneGraph(nullptr);
    qvBenchScene::writeScene(sceneFile());
    g_pScene = qvQSALoader().load(sceneFile());
    std::remove(sceneFile().c_str());
    if (!g_pScene)
    {
        std::fprintf(stderr, "the scene was not read\n");
        return 1;
    }

    qvRegisterPaired("BM_AsciiSave", BM_AsciiSave);
    qvPairedReporter reporter;
    qvRunPairedBenchmarks(argc, argv, reporter);
    const qvBenchFigure save = reporter.figure("BM_AsciiSave", "save");
    if (save.known())
    {
        qvPrintFigureHeader(save.runs);
        qvPrintFigure("ASCII save, us per object (peer: pugixml build and write)", save,
                      reporter.figure("BM_AsciiSave", "pugixml"), reporter.figure("BM_AsciiSave", "save/pugixml"), 2.0);
    }

    qvSgSingletons::getSceneManager().destroyScene(g_pScene);
    finishSceneGraph();
    return 0;
}
