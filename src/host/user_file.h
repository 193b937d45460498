// USERS.DAT of the board: found in the data directory, read with the layout of the
// board's generation in record order in blocks of whole records, and single records read
// back by number. The file is never held in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/files.h"
#include "host/host_config.h"
#include "host/user_record.h"

namespace quilbex::host {

constexpr const char* kUserFileName = "USERS.DAT";

// DataDirectory followed directly by USERS.DAT: no separator is added.
std::string UserFilePath(const HostDirectories& directories);

class UserFile {
 public:
  // Opens the file and takes its size, in records of the directories' layout. Fails, naming the path as stored and as resolved
  // and the reason, when the drive is unmapped or the file cannot be opened, and when it
  // holds no whole record: no board has such a user file, and its lists would show nobody.
  Result<void> Open(const HostDirectories& directories);

  // Whole records only: a trailing partial record is not counted, so it is never ranked.
  std::uint32_t RecordCount() const { return record_count_; }

  // The sysop's warning about a trailing partial record ("... ends 433 bytes into record
  // 3; that part is ignored"), or nothing when the file ends with a whole record.
  std::optional<std::string> PartialRecordWarning() const;

  // Reads up to `count` whole records from record `first` into `buffer`
  // (count * layout().UserRecordSize bytes): the number of records read. Reads by
  // position, so several threads may read one UserFile at once.
  Result<std::uint32_t> ReadRecords(std::uint32_t first, std::uint32_t count,
                                    std::uint8_t* buffer) const;

  const BoardLayout& layout() const { return *layout_; }
  const std::string& stored_path() const { return stored_path_; }
  const std::string& resolved_path() const { return resolved_path_; }

 private:
  Error Failure(const std::string& what, const std::string& reason) const;

  files::InputFile file_;
  const BoardLayout* layout_ = &kEarlyLayout;
  std::uint32_t record_count_ = 0;
  std::uint64_t partial_bytes_ = 0;  // of a last record cut short
  std::string stored_path_;
  std::string resolved_path_;
  std::string origin_;  // ". Its directory ... is the data path of ..." for messages
};

// Reads the records of a UserFile in file order, one block of whole records per system
// call, into a buffer that starts on a page: the kernel copies to it at full speed.
class UserFileReader {
 public:
  // About 128 KiB of records at a time: 83 records of 1567 bytes.
  static constexpr std::size_t kBlockBytes = 128 << 10;
  static constexpr std::size_t kPageBytes = 4096;
  static std::uint32_t RecordsPerBlock(const BoardLayout& layout) {
    return static_cast<std::uint32_t>(kBlockBytes / layout.UserRecordSize);
  }

  // Records `first_record` up to, not including, `end_record` (to the last whole record
  // when the end lies beyond it).
  UserFileReader(const UserFile& file, std::uint32_t first_record,
                 std::uint32_t end_record = std::numeric_limits<std::uint32_t>::max());

  // Goes on with records `first_record` up to, not including, `end_record` instead; the
  // block buffer is kept.
  void Restart(std::uint32_t first_record, std::uint32_t end_record);

  // The next record and its number; false at the end of the range or after a failed
  // read (see outcome()). Inline: a large board hands out millions of records.
  bool Next(const std::uint8_t*& record, std::uint32_t& number) {
    if (next_ >= block_first_ + block_count_ && !ReadNextBlock()) return false;
    record = block_.get() + std::size_t{next_ - block_first_} * record_size_;
    number = next_++;
    return true;
  }

  const Result<void>& outcome() const { return outcome_; }

 private:
  struct FreeBlock {
    void operator()(std::uint8_t* block) const {
      ::operator delete(block, std::align_val_t{kPageBytes});
    }
  };

  // Reads the block that holds the next record; false at the end of the range or when
  // the read failed.
  bool ReadNextBlock();

  const UserFile& file_;
  std::size_t record_size_;
  std::uint32_t records_per_block_;
  std::unique_ptr<std::uint8_t[], FreeBlock> block_;
  std::uint32_t end_;               // record number after the range
  std::uint32_t block_first_ = 0;   // record number of the block's first record
  std::uint32_t block_count_ = 0;   // records in the block
  std::uint32_t next_ = 0;          // record number of the next record to hand out
  Result<void> outcome_ = Result<void>{};
};

}  // namespace quilbex::host
