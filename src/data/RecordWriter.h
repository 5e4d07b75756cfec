#pragma once
// Writes record files on a thread of its own so a save never stalls a frame. The main thread copies
// the record into the file's snapshot (a copy assignment that reuses the snapshot's storage, so a
// steady game allocates nothing) and wakes the writer, which serialises the snapshot and writes it
// with Files::WriteAtomic. Saves of one file that pile up while the writer is busy collapse into the
// latest. A kill at any moment leaves the old file or the new one, as with a direct write.
//
//   RecordWriter& w = RecordWriter::Instance();
//   auto* slot = w.SlotFor(path);                // once per file; the pointer stays valid
//   w.QueueRecord(*slot, record, serializer, crypto);
//   w.Flush();                                   // everything queued so far is on disk
//
// A write that fails is logged and reported as RecordSaveFailedSignal on the main thread.
// One writer serves the process; Flush runs on app pause, quit, scene changes and before records are
// read back, and the writer drains its queue when the process ends.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace game {

class Data;
class IDataSerializer;
class IDataCrypto;

class RecordWriter {
 public:
  // One file's pending write.
  class Slot {
   public:
    const std::filesystem::path& Path() const { return _path; }

   private:
    friend class RecordWriter;
    std::filesystem::path _path;
    std::string _fileName;
    // Guarded by the writer's mutex.
    std::unique_ptr<Data> _pending;  // the latest record, when hasRecord
    std::string _pendingBytes;       // the latest bytes, when !hasRecord
    bool _hasRecord = false;
    bool _queued = false;
    const IDataSerializer* _serializer = nullptr;
    const IDataCrypto* _crypto = nullptr;
    // The writer thread's own.
    std::unique_ptr<Data> _writing;
    const IDataSerializer* _writingSerializer = nullptr;
    const IDataCrypto* _writingCrypto = nullptr;
    std::string _text;
  };

  static RecordWriter& Instance();
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // The slot of a file, made on first use.
  Slot& SlotFor(const std::filesystem::path& path);
  // Copies the record for the writer; false (nothing queued) when its class can not be copied, and
  // the caller serialises it itself. The serializer and crypto must live until the next Flush.
  bool QueueRecord(Slot& slot, const Data& record, const IDataSerializer& serializer, const IDataCrypto* crypto);
  // Bytes ready to store (already encrypted if they should be).
  void QueueBytes(Slot& slot, std::string_view bytes);
  // Waits until every write queued before the call is finished (failures are logged, not raised).
  void Flush();
  bool Idle();

  // Saves wait for WriteWaiting (a browser's idle time) or the next Flush instead of going to the
  // writer thread, or, without threads, instead of being written in the frame that saved.
  void SetIdleWrites(bool on);
  // Writes what waits on this thread; true while more waits (saves made meanwhile).
  bool WriteWaiting();

  // Files written, and saves queued (coalesced ones included), since the process started.
  std::uint64_t WritesDone();
  std::uint64_t SavesQueued();
  // Drains the queue and stops the thread (at exit); later writes happen on the caller's thread.
  void Shutdown();

 private:
  RecordWriter();
  void Run();
  void WriteOne(Slot& slot);
  // Emits RecordSaveFailedSignal on the main thread.
  static void ReportFailure(const std::string& fileName);
  // After fork() only the calling thread exists in the child: start a new writer there.
  void AdoptAfterFork();
  void Enqueue(Slot& slot);
  void TakeQueued();
  void WriteNowIfStopped(std::unique_lock<std::mutex>& lock);
  // Takes the queue and writes it on this thread; the caller holds the lock.
  void WriteQueuedHere(std::unique_lock<std::mutex>& lock);

  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
  };
  std::unique_ptr<Shared> _shared;
  std::unique_ptr<std::thread> _thread;
  int _pid = 0;
  bool _stop = false;
  bool _busy = false;
  bool _idleWrites = false;
  std::uint64_t _queuedTotal = 0, _writes = 0;
  std::vector<Slot*> _queue, _taken;
  std::unordered_map<std::string, std::unique_ptr<Slot>> _slots;
};

}  // namespace game
