#include "platform/TesseractLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

template <typename Function> bool resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

std::unique_ptr<TesseractLibrary> open(const QByteArray& fileName)
{
    // Local: Tesseract's own dependencies (a curl, a libxml2) never stand in for those of the program.
    void* handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto library = std::make_unique<TesseractLibrary>();
    const bool complete = resolve(handle, "TessBaseAPICreate", library->createEngine)
        && resolve(handle, "TessBaseAPIDelete", library->deleteEngine)
        && resolve(handle, "TessBaseAPIInit4", library->init)
        && resolve(handle, "TessBaseAPISetPageSegMode", library->setPageSegMode)
        && resolve(handle, "TessBaseAPISetVariable", library->setVariable)
        && resolve(handle, "TessBaseAPISetImage", library->setImage)
        && resolve(handle, "TessBaseAPIRecognize", library->recognize)
        && resolve(handle, "TessBaseAPIClear", library->clear)
        && resolve(handle, "TessBaseAPIGetIterator", library->iterator)
        && resolve(handle, "TessResultIteratorDelete", library->deleteIterator)
        && resolve(handle, "TessResultIteratorNext", library->next)
        && resolve(handle, "TessResultIteratorGetUTF8Text", library->text)
        && resolve(handle, "TessResultIteratorGetPageIteratorConst", library->pageIterator)
        && resolve(handle, "TessPageIteratorIsAtBeginningOf", library->isAtBeginningOf)
        && resolve(handle, "TessPageIteratorBoundingBox", library->boundingBox)
        && resolve(handle, "TessDeleteText", library->deleteText);
    if (!complete) {
        dlclose(handle);
        return nullptr;
    }
    // A handle's lookups also search the libraries it depends on, OpenMP's runtime among them.
    resolve(handle, "omp_set_max_active_levels", library->setMaxActiveLevels);
    return library;
}

} // namespace

const TesseractLibrary* TesseractLibrary::load(const QByteArray& fileName)
{
    static std::mutex mutex;
    // A failed load is kept too: the library does not appear while the program runs.
    static std::map<QByteArray, std::unique_ptr<TesseractLibrary>> loaded;
    const std::lock_guard lock(mutex);
    auto it = loaded.find(fileName);
    if (it == loaded.end())
        it = loaded.emplace(fileName, open(fileName)).first;
    return it->second.get();
}
