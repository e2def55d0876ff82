// Feeds arbitrary bytes to the help viewer's rich-text reader and lays out the
// result, as the viewer would. Any crash, hang, leak or undefined behaviour is
// a fault of the reader.

#include "ui/windows/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <memory>

// Fontconfig keeps its font patterns for the life of the process; our own
// allocations stay under the leak checker.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Documents need fonts, fonts need a GUI application; no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    document.setTextWidth(600);
    RtfReader::read(input, &document);
    (void)document.toRawText();
    (void)document.documentLayout()->documentSize();
    return 0;
}
