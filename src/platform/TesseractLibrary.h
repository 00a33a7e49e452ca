#pragma once

#include <tesseract/capi.h>

#include <QByteArray>

// Tesseract's C functions, looked up in the library loaded when a recognition is first asked for. The
// program does not link Tesseract: it and what it pulls in (leptonica, curl, gnutls, libxml2, ...) held
// several megabytes from the start, and only the identification of a font in an image needs them.
//
// Each library is loaded once for the process's life and never closed, so the functions stay valid for
// engines released as late as their threads end.
struct TesseractLibrary {
    decltype(&TessBaseAPICreate) createEngine = nullptr;
    decltype(&TessBaseAPIDelete) deleteEngine = nullptr;
    decltype(&TessBaseAPIInit4) init = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetVariable) setVariable = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
    decltype(&TessResultIteratorGetPageIteratorConst) pageIterator = nullptr;
    decltype(&TessPageIteratorIsAtBeginningOf) isAtBeginningOf = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    // OpenMP's, from the runtime the library was built with; null when it was built without one.
    void (*setMaxActiveLevels)(int) = nullptr;

    // The functions of the library `fileName` (searched as dlopen searches), loaded at the first call;
    // null when the library or one of its functions is missing. Safe from several threads at once.
    static const TesseractLibrary* load(const QByteArray& fileName);
};
