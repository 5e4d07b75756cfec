#include "data/RecordWriter.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "base/Log.h"
#include "core/Runner.h"
#include "game/Signals.h"
#include "records/Data.h"
#include "data/IDataCrypto.h"
#include "records/IDataSerializer.h"
#include "engine/Application.h"
#include "platform/Files.h"
#include "platform/Threads.h"

namespace game {
namespace Files = platform::Files;

RecordWriter& RecordWriter::Instance() {
  // Never destroyed: data systems that are static objects still save while the process ends. At
  // exit the queue is drained and the thread stops; later saves are written on the caller's thread.
  static RecordWriter* writer = [] {
    auto* w = new RecordWriter();
    std::atexit([] { Instance().Shutdown(); });
    return w;
  }();
  return *writer;
}

RecordWriter::RecordWriter() : _shared(std::make_unique<Shared>()), _pid(static_cast<int>(::getpid())) {
  _queue.reserve(16);
  _taken.reserve(16);
  // Whatever was saved must be on disk before the app goes to the background, changes scene or quits.
  engine::Application::AddPersistHook([this] { Flush(); });
}

RecordWriter::~RecordWriter() { Shutdown(); }

void RecordWriter::Shutdown() {
  if (_pid != static_cast<int>(::getpid())) return;
  {
    std::lock_guard lock(_shared->mutex);
    if (_stop) return;
    _stop = true;
  }
  _shared->wake.notify_all();
  if (_thread && _thread->joinable()) _thread->join();
  // Saves that waited for idle time, with no thread to drain them.
  std::unique_lock lock(_shared->mutex);
  WriteQueuedHere(lock);
}

void RecordWriter::AdoptAfterFork() {
  if (_pid == static_cast<int>(::getpid())) return;
  // The parent's thread and its lock state did not come along; leak them and start over.
  (void)_shared.release();
  (void)_thread.release();
  _shared = std::make_unique<Shared>();
  _pid = static_cast<int>(::getpid());
  _busy = false;
  for (Slot* slot : _taken) slot->_queued = false;
  _taken.clear();
}

RecordWriter::Slot& RecordWriter::SlotFor(const std::filesystem::path& path) {
  AdoptAfterFork();
  std::lock_guard lock(_shared->mutex);
  auto& slot = _slots[path.string()];
  if (!slot) {
    slot = std::make_unique<Slot>();
    slot->_path = path;
    slot->_fileName = path.filename().string();
  }
  return *slot;
}

namespace {
// A browser build without threads writes each save on the main thread: at once, or in idle time.
const bool kNoThreads = !platform::HasThreads();
}  // namespace

void RecordWriter::Enqueue(Slot& slot) {
  // The caller holds the lock.
  ++_queuedTotal;
  if (!slot._queued) {
    slot._queued = true;
    _queue.push_back(&slot);
  }
  if (!kNoThreads && !_idleWrites && !_thread && !_stop) _thread = std::make_unique<std::thread>([this] { Run(); });
}

void RecordWriter::WriteNowIfStopped(std::unique_lock<std::mutex>& lock) {
  if (!_stop && (_idleWrites || !kNoThreads)) return;
  // The writer thread is gone (the process is ending), or there is none: write on this thread.
  WriteQueuedHere(lock);
}

void RecordWriter::WriteQueuedHere(std::unique_lock<std::mutex>& lock) {
  // A write the thread already took finishes first: _taken is its own until then.
  _shared->done.wait(lock, [this] { return !_busy; });
  if (_queue.empty()) return;
  TakeQueued();
  lock.unlock();
  for (Slot* slot : _taken) WriteOne(*slot);
  lock.lock();
  _writes += _taken.size();
  _taken.clear();
  _busy = false;
  _shared->done.notify_all();
}

void RecordWriter::TakeQueued() {
  _taken.swap(_queue);
  _busy = true;
  // Take each file's latest state; saves that arrive from here on queue the file again.
  for (Slot* slot : _taken) {
    slot->_queued = false;
    slot->_writingSerializer = slot->_serializer;
    slot->_writingCrypto = slot->_crypto;
    if (slot->_hasRecord) {
      std::swap(slot->_pending, slot->_writing);
    } else {
      slot->_text.swap(slot->_pendingBytes);
      slot->_writing.reset();
    }
  }
}

bool RecordWriter::QueueRecord(Slot& slot, const Data& record, const IDataSerializer& serializer,
                               const IDataCrypto* crypto) {
  AdoptAfterFork();
  {
    std::unique_lock lock(_shared->mutex);
    if (!slot._pending || !record.CopyInto(*slot._pending)) {
      std::unique_ptr<Data> copy = record.Snapshot();
      if (!copy) return false;
      slot._pending = std::move(copy);
    }
    slot._hasRecord = true;
    slot._serializer = &serializer;
    slot._crypto = crypto;
    Enqueue(slot);
    WriteNowIfStopped(lock);
  }
  _shared->wake.notify_one();
  return true;
}

void RecordWriter::QueueBytes(Slot& slot, std::string_view bytes) {
  AdoptAfterFork();
  {
    std::unique_lock lock(_shared->mutex);
    slot._pendingBytes.assign(bytes.data(), bytes.size());
    slot._hasRecord = false;
    slot._serializer = nullptr;
    slot._crypto = nullptr;
    Enqueue(slot);
    WriteNowIfStopped(lock);
  }
  _shared->wake.notify_one();
}

void RecordWriter::Flush() {
  AdoptAfterFork();
  std::unique_lock lock(_shared->mutex);
  if (_idleWrites || kNoThreads || _stop) WriteQueuedHere(lock);
  _shared->done.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void RecordWriter::SetIdleWrites(bool on) {
  AdoptAfterFork();
  {
    std::unique_lock lock(_shared->mutex);
    _idleWrites = on;
    // Saves that waited go to the writer thread now, or are written here without one.
    if (!on && !_queue.empty()) {
      if (kNoThreads || _stop) {
        WriteQueuedHere(lock);
      } else if (!_thread) {
        _thread = std::make_unique<std::thread>([this] { Run(); });
      }
    }
  }
  _shared->wake.notify_one();
}

bool RecordWriter::WriteWaiting() {
  AdoptAfterFork();
  std::unique_lock lock(_shared->mutex);
  WriteQueuedHere(lock);
  return !_queue.empty();
}

bool RecordWriter::Idle() {
  AdoptAfterFork();
  std::lock_guard lock(_shared->mutex);
  return _queue.empty() && !_busy;
}

std::uint64_t RecordWriter::WritesDone() {
  std::lock_guard lock(_shared->mutex);
  return _writes;
}

std::uint64_t RecordWriter::SavesQueued() {
  std::lock_guard lock(_shared->mutex);
  return _queuedTotal;
}

void RecordWriter::Run() {
  Shared& shared = *_shared;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    shared.wake.wait(lock, [this] { return _stop || (!_queue.empty() && !_idleWrites); });
    if (_queue.empty()) break;  // stopping with nothing left to write
    TakeQueued();
    lock.unlock();
    for (Slot* slot : _taken) WriteOne(*slot);
    lock.lock();
    _writes += _taken.size();
    _taken.clear();
    _busy = false;
    shared.done.notify_all();
  }
}

void RecordWriter::WriteOne(Slot& slot) {
  // Only this thread touches the slot's _writing* fields and _text; the serializer and crypto stay
  // alive until the next Flush.
  const Data* record = slot._writing.get();
  const IDataCrypto* crypto = record ? slot._writingCrypto : nullptr;
  if (record) {
    try {
      slot._text = slot._writingSerializer->Serialize(*record);
    } catch (const std::exception& e) {
      base::Log::Warning("[DataSystem] Can not serialise {0}: {1}", slot._fileName, e.what());
      return;
    }
  }
  try {
    Files::CreateFolders(slot._path.parent_path());
    if (crypto) {
      std::vector<std::uint8_t> bytes = crypto->Encrypt(slot._text);
      Files::WriteAtomic(slot._path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
      base::Log::Info("--- Save file: " + slot._fileName);
      Files::WriteAtomic(slot._path, slot._text);
    }
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not save {0}: {1}", slot._fileName, e.what());
    ReportFailure(slot._fileName);
  }
}

void RecordWriter::ReportFailure(const std::string& fileName) {
  // Listeners live on the main thread; this may be the writer thread.
  try {
    core::Runner::CallOnMainThread(
        base::Action([fileName] { core::SignalHub::Emit(RecordSaveFailedSignal{fileName}); }));
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not report the failed save of {0}: {1}", fileName, e.what());
  }
}

}  // namespace game
