#pragma once
// One registered service per type, set during boot and read everywhere:
//   base::Locator<DataSystem>::Set(&dataSystem);   auto* data = base::Locator<DataSystem>::Instance();
// The locator keeps a plain reference; whoever registers keeps the service alive (the boot sequence
// keeps them for the process). Reading before anything was set yields nullptr. Tests may set a fake
// and must Reset() it afterwards. Main thread only.
namespace base {

template <class T>
class Locator {
 public:
  static T* Instance() { return _instance; }
  static void Set(T* instance) { _instance = instance; }
  static void Reset() { _instance = nullptr; }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace base
