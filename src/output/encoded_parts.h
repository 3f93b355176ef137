#pragma once
// The encoded text of the files an archive embeds, kept between archives in files of a hidden
// folder of the working area: a file unchanged since an earlier archive is neither read nor
// encoded again, and its kept text is copied into the next archive (and linked into temp) as
// it stands. Plain C++. Not shared between threads: one owner at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/file_stamp.h"
#include "shared/open_file.h"

namespace kelvo::output {

// One file's encoded lines (base64, 76 characters a line, each ended by CR LF).
struct EncodedText {
    std::string file;   // the kept file holding them; "" when none could be written
    FileStamp stamp;    // that file as written
    std::string bytes;  // the lines themselves when no file could be written
    std::size_t size() const { return file.empty() ? bytes.size() : std::size_t(stamp.size); }
    // The kept file is still as written (nobody wrote into it through a link).
    bool Intact() const;
    // The kept file opened, when it is still as written.
    OpenFile Open() const;
};

class EncodedParts {
public:
    explicit EncodedParts(std::string folder = "") : folder_(std::move(folder)) {}
    const std::string& folder() const { return folder_; }

    // The kept text of the file whose stamp is `source` (its kept file not looked at: see
    // EncodedText::Intact). Only a text read after the file's last change had settled, from a
    // file that did not change while it was read, is kept.
    std::optional<EncodedText> Find(const FileStamp& source) const;

    // Reads the file open at `fd` from its start, as many bytes as it held when opened
    // (`opened`), encodes them into a new file of the folder and keeps the text for later
    // archives when it may (see Find). When no file can be written there, the text comes back
    // in memory. nullopt when the file cannot be read.
    std::optional<EncodedText> Encode(int fd, const FileStamp& opened);

    // Keeps only the texts of the files whose stamps are `sources`, and removes every other file
    // of the folder (also those an earlier run left).
    void KeepOnly(const std::vector<FileStamp>& sources);

private:
    struct Kept {
        FileStamp source;
        EncodedText text;
    };
    using Key = std::pair<uint64_t, uint64_t>;  // device, inode
    static Key KeyOf(const FileStamp& s) { return {s.device, s.inode}; }
    OpenFile NewKeptFile(std::string& path);

    std::string folder_;
    std::map<Key, Kept> kept_;
    uint64_t lastName_ = 0;
    // Kept from one file to the next.
    std::vector<unsigned char> in_;
    std::string out_;
};

}  // namespace kelvo::output
