/*
 * Turns a name a scene refers to into the form its scene file writes: relative to that scene, with
 * '/'.
 */
#include "io/qvscenefilenames.h"

#include "io/qvxmlsaverutils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qvSceneFileNames
{
std::string relativeToScene(const std::string& sceneFile, const std::string& file)
{
    std::error_code error;
    // A relative name that no file answers to is kept as given, backslashes only turned to '/'.
    if (!file.empty() && file[0] != '/' && file[0] != '\\' && !std::filesystem::exists(file, error))
    {
        std::string written = file;
        std::replace(written.begin(), written.end(), '\\', '/');
        return written;
    }
    return qvXMLSaverUtils::relativePath(sceneFile, file);
}
}
