// The target files of a run, each replaced only by a whole new file. A
// writer writes into a temporary file of the target's folder, which is
// renamed over the target once the writer has finished and the stream is
// good; otherwise it is removed, also when a fatal error leaves the writer
// (the kelm_error that ends the run unwinds through it). A target is thus
// either the whole new file or the previous one untouched. A run that may
// still be refused after its writers (-strict) holds every file until
// commit(): the error that refuses it leaves all previous targets as they
// were.
#ifndef KELM_TARGET_FILES_H
#define KELM_TARGET_FILES_H

#include "Stringpp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace target_files_detail {

// The temporary files not yet renamed or removed.
inline std::vector<String>& temporaries()
{
    static std::vector<String> names;
    return names;
}

inline void forget(const String& temporary)
{
    std::vector<String>& names = temporaries();
    names.erase(std::remove(names.begin(), names.end(), temporary), names.end());
}

inline void discard(const String& temporary)
{
    std::remove(temporary.c_str());
    forget(temporary);
}

// The file that writing path replaces: the end of its chain of symbolic
// links (a link stays a link), or path itself.
inline String file_behind(const String& path)
{
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    const String file = resolved;
    std::free(resolved);
    return file;
}

// Creates an empty temporary file beside path, with the permissions of the
// file at path or, when there is none, those of a new file; "" when it
// cannot be created or when path exists and may not be written.
inline String create_temporary(const String& path)
{
    struct stat target;
    mode_t mode;
    if (stat(path.c_str(), &target) == 0) {
        if (access(path.c_str(), W_OK) != 0)
            return "";
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::vector<char> name(path.begin(), path.end());
    for (char c : String(".XXXXXX"))
        name.push_back(c);
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return "";
    temporaries().push_back(name.data());
    const bool ready = fchmod(fd, mode) == 0;
    close(fd);
    if (!ready) {
        discard(name.data());
        return "";
    }
    return name.data();
}

} // namespace target_files_detail

class target_files {
public:
    // cannot_write receives the name of every file that cannot be written.
    target_files(const String& base, std::function<void(const String&)> cannot_write)
        : base(base), report(std::move(cannot_write))
    {
    }
    ~target_files()
    {
        for (const auto& file : pending)
            target_files_detail::discard(file.second.temporary);
        for (const pending_file& file : held)
            target_files_detail::discard(file.temporary);
    }
    target_files(const target_files&) = delete;
    target_files& operator=(const target_files&) = delete;

    const String& base_name() const { return base; }

    // From now on every complete file waits in its temporary file for
    // commit() instead of replacing its target at once.
    void hold_until_commit() { holding = true; }

    // Puts the held files in place, in the order they were written.
    void commit()
    {
        std::vector<pending_file> files;
        files.swap(held);
        for (const pending_file& file : files)
            put_in_place(file.temporary, file.file, file.path);
    }

    // Writes base + extension through writer(stream). With keep_pending the
    // complete file waits in its temporary file for finish(extension, text).
    template <class Writer> void write(const String& extension, Writer writer, bool keep_pending = false)
    {
        const String path = base + extension;
        const String file = target_files_detail::file_behind(path);
        const String temporary = target_files_detail::create_temporary(file);
        if (temporary.empty()) {
            cannot_write(path);
            return;
        }
        std::ofstream out(temporary);
        try {
            if (out)
                writer(out);
        } catch (...) {
            out.close();
            target_files_detail::discard(temporary);
            throw;
        }
        out.close();
        if (out.fail()) {
            target_files_detail::discard(temporary);
            cannot_write(path);
        } else if (keep_pending) {
            pending[extension] = {temporary, file, path};
        } else {
            complete(temporary, file, path);
        }
    }

    // Writes base + ext1 and base + ext2 through writer(stream1, stream2);
    // both are put in place together, or neither.
    template <class Writer> void write_pair(const String& ext1, const String& ext2, Writer writer)
    {
        const String path1 = base + ext1;
        const String path2 = base + ext2;
        const String file1 = target_files_detail::file_behind(path1);
        const String file2 = target_files_detail::file_behind(path2);
        const String temporary1 = target_files_detail::create_temporary(file1);
        const String temporary2 = target_files_detail::create_temporary(file2);
        bool good1 = !temporary1.empty(), good2 = !temporary2.empty();
        if (good1 && good2) {
            std::ofstream out1(temporary1), out2(temporary2);
            try {
                if (out1 && out2)
                    writer(out1, out2);
            } catch (...) {
                out1.close();
                out2.close();
                target_files_detail::discard(temporary1);
                target_files_detail::discard(temporary2);
                throw;
            }
            out1.close();
            out2.close();
            good1 = !out1.fail();
            good2 = !out2.fail();
        }
        if (good1 && good2) {
            complete(temporary1, file1, path1);
            complete(temporary2, file2, path2);
            return;
        }
        for (const String& temporary : {temporary1, temporary2}) {
            if (!temporary.empty())
                target_files_detail::discard(temporary);
        }
        if (!good1)
            cannot_write(path1);
        if (!good2)
            cannot_write(path2);
    }

    // Appends text to the file that write kept pending for extension, then
    // puts it in place; nothing when no file is pending for it.
    void finish(const String& extension, const String& text)
    {
        auto found = pending.find(extension);
        if (found == pending.end())
            return;
        const pending_file file = found->second;
        pending.erase(found);
        std::ofstream out(file.temporary, std::ios::app);
        out << text;
        out.close();
        if (out.fail()) {
            target_files_detail::discard(file.temporary);
            cannot_write(file.path);
            return;
        }
        complete(file.temporary, file.file, file.path);
    }

    void cannot_write(const String& name)
    {
        failed = 1;
        report(name);
    }

    int failed = 0;

private:
    struct pending_file {
        String temporary;
        String file;
        String path;
    };

    // A whole file: held, or put in place at once.
    void complete(const String& temporary, const String& file, const String& path)
    {
        if (holding)
            held.push_back({temporary, file, path});
        else
            put_in_place(temporary, file, path);
    }

    // Renames temporary over file, the file behind the target path.
    void put_in_place(const String& temporary, const String& file, const String& path)
    {
        if (std::rename(temporary.c_str(), file.c_str()) == 0) {
            target_files_detail::forget(temporary);
        } else {
            target_files_detail::discard(temporary);
            cannot_write(path);
        }
    }

    String base;
    std::function<void(const String&)> report;
    std::map<String, pending_file> pending;
    bool holding = false;
    std::vector<pending_file> held;
};

#endif
