#include "io/qvmodelloader.h"

qvModelLoader::~qvModelLoader()
{
}
