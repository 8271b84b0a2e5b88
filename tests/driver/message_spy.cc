// Preloaded into kelm by the window tests (LD_PRELOAD): records the text of
// every message box in the file named by KELM_MESSAGE_LOG, then shows the box
// as usual. Each record ends with the byte 0x1e, since texts hold line breaks.
// Not part of kelm_tests: the test glob takes *.cpp only.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

void fl_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::vector<char> text(length > 0 ? length + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);

    if (const char* log = std::getenv("KELM_MESSAGE_LOG")) {
        if (std::FILE* out = std::fopen(log, "a")) {
            std::fputs(text.data(), out);
            std::fputc(0x1e, out);
            std::fclose(out);
        }
    }
    using message_function = void (*)(const char*, ...);
    // The toolkit's own fl_message, found after this library in the search order.
    auto shown = reinterpret_cast<message_function>(dlsym(RTLD_NEXT, "_Z10fl_messagePKcz"));
    if (shown)
        shown("%s", text.data());
}
