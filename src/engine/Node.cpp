/*
 * Keeps the node tree and runs the life of its components, from attachment and activation through
 * the frame passes to destruction. Nodes and components are registered under generation-checked
 * ids, and the work lists hold ids instead of pointers, so an entry whose object has gone is
 * recognised and skipped. Activation, enabling and attachment meet in ComponentAccess::Refresh,
 * which decides which hooks are due. Destroy only queues; FlushDestroyed runs the closing hooks
 * and then frees the objects. Registry and lists are process-wide and unlocked, so all calls
 * belong on one thread.
 */
#include "engine/Node.h"

#include <algorithm>

#include "base/Failure.h"
#include "base/Log.h"
#include "base/TypeName.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Lifecycle.h"
#include "engine/RectMask.h"
#include "engine/Scene.h"

namespace engine {

// ---- object registry: checked ids for nodes and components ---------------------------------------

namespace {
struct RegistrySlot {
  void* ptr = nullptr;
  // Grows each time the slot is freed, so an id kept from an earlier occupant no longer matches.
  std::uint32_t generation = 1;
};
struct Registry {
  std::vector<RegistrySlot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
};
Registry& Reg() {
  static Registry r;
  return r;
}
std::uint64_t RegisterObject(void* p) {
  auto& r = Reg();
  std::uint32_t index;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  r.slots[index].ptr = p;
  r.live++;
  // The generation sits in the high half and the index plus one in the low half: slot 0 in
  // generation 1 gives 0x0000000100000001. The plus one leaves 0 free to mean no object.
  return (static_cast<std::uint64_t>(r.slots[index].generation) << 32) | (index + 1);
}
void UnregisterObject(std::uint64_t id) {
  auto& r = Reg();
  const std::uint32_t index = static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
  if (id == 0 || index >= r.slots.size()) return;
  auto& slot = r.slots[index];
  // Makes a second call with the same id harmless, even when the slot already holds another
  // object.
  if (slot.generation != static_cast<std::uint32_t>(id >> 32) || !slot.ptr) return;
  slot.ptr = nullptr;
  slot.generation++;
  r.freeSlots.push_back(index);
  r.live--;
}

// ---- per-frame component lists ---------------------------------------------------------------------

struct Lists {
  std::vector<std::uint64_t> pendingStart;
  std::vector<std::uint64_t> update;
  std::vector<std::uint64_t> lateUpdate;
  std::vector<NodeHandle> destroyNodes;
  std::vector<std::uint64_t> destroyComponents;
  std::vector<std::uint64_t> scratch;
};
Lists& L() {
  static Lists l;
  return l;
}

// The cast from void* holds because components are registered as Component*, not as their derived
// type. A node's id must not be passed here.
Component* LookupComponent(std::uint64_t id) { return static_cast<Component*>(detail::LookupObject(id)); }

// Drops dead ids in place and keeps the order of the rest, so the update order of living
// components does not change.
void Compact(std::vector<std::uint64_t>& list) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (detail::LookupObject(list[i])) list[w++] = list[i];
  list.resize(w);
}

}  // namespace

void* detail::LookupObject(std::uint64_t id) {
  if (id == 0) return nullptr;
  auto& r = Reg();
  const std::uint32_t index = static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
  if (index >= r.slots.size()) return nullptr;
  const auto& slot = r.slots[index];
  return slot.generation == static_cast<std::uint32_t>(id >> 32) ? slot.ptr : nullptr;
}

// Lifecycle transitions of one component, shared by activation, enabling and destruction.
struct ComponentAccess {
  // Brings the hooks in line with the current state. It compares what is wanted with
  // _enabledState, so calling it again without a change does nothing.
  static void Refresh(Component* c) {
    Node* n = c->_node;
    if (!n || c->_destroyed) return;
    // Copied before any hook runs, because the component may be gone when Awake returns and its
    // fields could no longer be read.
    const std::uint64_t id = c->_instanceId;
    if (n->ActiveInHierarchy() && !c->_awoken) {
      // Set before the hook, so a Refresh caused from inside Awake does not run Awake a second
      // time.
      c->_awoken = true;
      Guard(c, "Awake", [c] { c->Awake(); });
      if (!detail::LookupObject(id)) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its node; then
    // OnEnable does not run.
    const bool want = n->ActiveInHierarchy() && c->_enabled && !c->_destroyed;
    if (want && !c->_enabledState) {
      c->_enabledState = true;
      // _listed stays set through later disabling, so a component enabled again keeps its place
      // and is not updated twice a frame. RunList skips it while it is inactive.
      if (!c->_listed) {
        c->_listed = true;
        if (c->_hasUpdate) L().update.push_back(id);
        if (c->_hasLateUpdate) L().lateUpdate.push_back(id);
      }
      // Enabling, disabling and enabling again before the first Start adds the id twice;
      // RunPendingStarts skips the second entry because the component has started by then.
      if (!c->_started) L().pendingStart.push_back(id);
      Guard(c, "OnEnable", [c] { c->OnEnable(); });
    } else if (!want && c->_enabledState) {
      c->_enabledState = false;
      // Routines stop with the node's activation, not with the component's enabled flag.
      if (!n->ActiveInHierarchy()) RoutineScheduler::StopAll(c);
      Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
  }

  // Runs the closing hooks but frees nothing; the memory belongs to the node's list. OnDisable
  // runs only if the component was enabled, and OnDestroy only if it was awoken.
  static void Destroy(Component* c) {
    if (c->_destroyed) return;
    if (c->_enabledState) {
      c->_enabledState = false;
      Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Set before the routines are stopped and OnDestroy runs: from here on StartRoutine refuses
    // and Refresh returns at once, so the hook can not bring the component back to life.
    c->_destroyed = true;
    RoutineScheduler::StopAll(c);
    if (c->_awoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  }

  template <class F>
  static void Guard(Component* c, const char* hook, F&& f) {
    // A failing hook is logged; the frame and the other components go on.
    try {
      f();
    } catch (...) {
      base::Log::CurrentException(std::string("[Node] ") + hook + " of " + (c->_node ? c->_node->Name() : "?"));
    }
  }

  static void Start(Component* c) {
    // Set before the hook, so a Start that throws is logged once and not tried again in the next
    // frame.
    c->_started = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  static void Update(Component* c) {
    Guard(c, "Update", [c] { c->Update(); });
  }
  static void LateUpdate(Component* c) {
    Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
  static bool Started(Component* c) { return c->_started; }
  static void SetNode(Component* c, Node* n) { c->_node = n; }
  static void ParentChanged(Component* c) {
    Guard(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
  }
  static void ChildrenChanged(Component* c) {
    Guard(c, "OnTransformChildrenChanged", [c] { c->OnTransformChildrenChanged(); });
  }
  static void Cloned(Component* c, const CloneMap& m) {
    Guard(c, "OnCloned", [c, &m] { c->OnCloned(m); });
  }
  // Gives a copy its own id, plus the source's cloner and hook flags, so that a clone can be
  // cloned in turn. No hook runs yet.
  static void InitCopy(Component* c, Node* n, const Component& src) {
    c->_node = n;
    c->_cloner = src._cloner;
    c->_hasUpdate = src._hasUpdate;
    c->_hasLateUpdate = src._hasLateUpdate;
    c->_instanceId = RegisterObject(c);
  }
};

// ---- Component ------------------------------------------------------------------------------------

Component::~Component() {
  // Needed here too, since a component can be freed with its node without passing through
  // ComponentAccess::Destroy.
  RoutineScheduler::StopAll(this);
  UnregisterObject(_instanceId);
}

RectTransform& Component::Rect() const { return _node->Rect(); }

const std::string& Component::Name() const {
  // The method returns a reference, so the empty name has to outlive the call.
  static const std::string kNone;
  return _node ? _node->Name() : kNone;
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  ComponentAccess::Refresh(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!_node || _destroyed || !_node->ActiveInHierarchy()) {
    base::Log::Warning("[Routine] Routine not started: {0} is inactive", _node ? _node->Path() : std::string("?"));
    return {};
  }
  return RoutineScheduler::Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { RoutineScheduler::Stop(handle); }
void Component::StopAllRoutines() { RoutineScheduler::StopAll(this); }

// ---- NodeHandle -----------------------------------------------------------------------------------

NodeHandle::NodeHandle(const Node* node) : _id(node ? node->InstanceId() : 0) {}
Node* NodeHandle::Get() const { return static_cast<Node*>(detail::LookupObject(_id)); }

// ---- Node -----------------------------------------------------------------------------------------

struct NodeAccess {
  // Only files the node under the scene; the caller must run RefreshActivation afterwards, or the
  // components stay asleep. SetParent relies on this gap to send its parent hooks first.
  static void AddRoot(Scene& scene, std::unique_ptr<Node> node) {
    node->_scene = &scene;
    node->_parent = nullptr;
    node->_detached = false;
    scene._roots.push_back(std::move(node));
  }
  static void AttachRoot(std::unique_ptr<Node> node) {
    Node* raw = node.get();
    AddRoot(SceneManager::SceneForNewRoots(), std::move(node));
    raw->RefreshActivation();
  }
  static void Adopt(Node* parent, std::unique_ptr<Node> child) { parent->AdoptChild(std::move(child), -1); }
  static std::unique_ptr<Node> Clone(const Node& original, CloneMap& map) { return Node::CloneTree(original, map); }
  static void MarkPending(Node* n) { n->_destroyPending = true; }
  static std::unique_ptr<Node> Detach(Node* n) { return n->DetachFromOwner(); }
  static void RemoveComponent(Node* n, Component* c) {
    // The cached pointers are cleared before the erase below, which frees the component they point
    // to.
    if (n->_graphic && static_cast<Component*>(n->_graphic) == c) n->_graphic = nullptr;
    if (n->_canvasGroup && static_cast<Component*>(n->_canvasGroup) == c) n->_canvasGroup = nullptr;
    if (n->_rectMask && static_cast<Component*>(n->_rectMask) == c) n->_rectMask = nullptr;
    if (n->_canvas && static_cast<Component*>(n->_canvas) == c) n->_canvas = nullptr;
    auto& list = n->_components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
};

Node::Node(std::string name) : _name(std::move(name)) {
  _instanceId = RegisterObject(this);
  _rect._node = this;
}

// Runs no OnDisable or OnDestroy; DestroyImmediate calls those beforehand. The node's id is
// released last, so handles to it still resolve while its children and components are torn down.
Node::~Node() {
  // Children go first so that nothing below sees a half-destroyed parent.
  while (!_children.empty()) _children.pop_back();
  _components.clear();
  UnregisterObject(_instanceId);
}

// The parent or the scene owns the result; the returned pointer is only borrowed.
Node* Node::Create(std::string name, Node* parent) {
  std::unique_ptr<Node> node(new Node(std::move(name)));
  Node* raw = node.get();
  if (parent) {
    parent->AdoptChild(std::move(node), -1);
  } else {
    NodeAccess::AddRoot(SceneManager::SceneForNewRoots(), std::move(node));
    raw->RefreshActivation();
  }
  return raw;
}

std::unique_ptr<Node> Node::CreateDetached(std::string name) {
  std::unique_ptr<Node> node(new Node(std::move(name)));
  // Keeps RefreshActivation from treating the node as active, so components attached to it wait
  // for Awake until the node is adopted or becomes a root.
  node->_detached = true;
  return node;
}

std::string Node::Path() const {
  if (!_parent) return _name;
  return _parent->Path() + "/" + _name;
}

Scene* Node::GetScene() const {
  const Node* n = this;
  while (n->_parent) n = n->_parent;
  // Only a root stores its scene, as AdoptChild clears the field on children. A detached tree
  // gives null.
  return n->_scene;
}

Node* Node::Root() {
  Node* n = this;
  while (n->_parent) n = n->_parent;
  return n;
}

void Node::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActivation();
}

// Recomputes activeInHierarchy for this subtree and runs the hooks of what changed: parents before
// children, components in order (Awake then OnEnable for each), like the mobile engine.
void Node::RefreshActivation() {
  bool parentActive;
  if (_parent)
    parentActive = _parent->_activeInHierarchy;
  else
    parentActive = _scene != nullptr && !_detached;
  const bool now = parentActive && _activeSelf;
  // Children depend on this flag and their own _activeSelf, so an unchanged value lets the whole
  // subtree be skipped.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  const NodeHandle self(this);
  // Walked by index because a hook may attach components and make the vector reallocate. One
  // attached that way has already been refreshed, and its second Refresh finds nothing to do.
  for (std::size_t i = 0; i < _components.size(); ++i) {
    ComponentAccess::Refresh(_components[i].get());
    if (!self.IsAlive()) return;
    if (_activeInHierarchy != now) return;  // a hook changed the activation again; that call finished the job
  }
  for (std::size_t i = 0; i < _children.size(); ++i) {
    _children[i]->RefreshActivation();
    if (!self.IsAlive() || _activeInHierarchy != now) return;
  }
}

Component* Node::AttachComponent(std::unique_ptr<Component> c, std::unique_ptr<Component> (*cloner)(const Component&),
                                 bool hasUpdate, bool hasLateUpdate) {
  Component* raw = c.get();
  ComponentAccess::SetNode(raw, this);
  raw->_cloner = cloner;
  raw->_hasUpdate = hasUpdate;
  raw->_hasLateUpdate = hasLateUpdate;
  raw->_instanceId = RegisterObject(raw);
  // The casts are done once here, so later readers take a plain pointer. For each of the four
  // kinds the first component attached is the one remembered.
  if (auto* g = dynamic_cast<Graphic*>(raw)) {
    if (_graphic)
      base::Log::Warning("[Node] {0} has two graphics; only the first is drawn", Path());
    else
      _graphic = g;
  }
  if (auto* cg = dynamic_cast<CanvasGroup*>(raw); cg && !_canvasGroup) _canvasGroup = cg;
  if (auto* m = dynamic_cast<RectMask*>(raw); m && !_rectMask) _rectMask = m;
  if (auto* cv = dynamic_cast<Canvas*>(raw); cv && !_canvas) _canvas = cv;
  _components.push_back(std::move(c));
  // Comes last, so that Awake and OnEnable find the component in the list and in the cached
  // pointers. On an active node both have run when this returns.
  ComponentAccess::Refresh(raw);
  return raw;
}

// A negative index, or one beyond the end, appends. The parent owns the child from here on.
void Node::AdoptChild(std::unique_ptr<Node> child, int index) {
  Node* raw = child.get();
  raw->_parent = this;
  raw->_scene = nullptr;
  raw->_detached = false;
  if (index < 0 || index > static_cast<int>(_children.size()))
    _children.push_back(std::move(child));
  else
    _children.insert(_children.begin() + index, std::move(child));
  const NodeHandle h(raw);
  for (std::size_t i = 0; i < raw->_components.size(); ++i) ComponentAccess::ParentChanged(raw->_components[i].get());
  // Follows the parent hooks, so on a fresh child OnTransformParentChanged comes before Awake. The
  // handle is checked because one of those hooks may have destroyed the child.
  if (h.IsAlive()) raw->RefreshActivation();
  NotifyChildrenChanged();
}

// Hands ownership to the caller, or returns null when neither a parent nor a scene holds the node.
// _activeInHierarchy is left as it was, so a move between two active parents causes no OnDisable
// and OnEnable.
std::unique_ptr<Node> Node::DetachFromOwner() {
  std::unique_ptr<Node> self;
  if (_parent) {
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    if (it != siblings.end()) {
      // Moved out before the erase, which would otherwise free the node while this method is
      // running on it.
      self = std::move(*it);
      siblings.erase(it);
    }
    Node* oldParent = _parent;
    // Cleared before the old parent's hooks run, so they see the node as already gone.
    _parent = nullptr;
    oldParent->NotifyChildrenChanged();
  } else if (_scene) {
    auto& roots = _scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [this](const auto& p) { return p.get() == this; });
    if (it != roots.end()) {
      self = std::move(*it);
      roots.erase(it);
    }
    _scene = nullptr;
  }
  return self;
}

void Node::NotifyChildrenChanged() {
  const NodeHandle h(this);
  for (std::size_t i = 0; i < _components.size() && h.IsAlive(); ++i)
    ComponentAccess::ChildrenChanged(_components[i].get());
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (parent == _parent && (parent || _scene)) return;
  // IsChildOf counts the node itself, so making a node its own parent throws here as well.
  if (parent && parent->IsChildOf(this)) throw base::Failure("SetParent: a node can not become its own descendant");
  // Position and scene are read before detaching, since both are reached through the parent chain
  // that is about to be cut.
  const Vec2 world = worldPositionStays ? _rect.Position() : Vec2{};
  Scene* scene = GetScene();
  std::unique_ptr<Node> self = DetachFromOwner();
  if (!self) return;  // a template prototype has no owner to move from
  if (parent) {
    parent->AdoptChild(std::move(self), -1);
  } else {
    // A node that leaves its parent stays in the scene it was in.
    NodeAccess::AddRoot(scene ? *scene : SceneManager::SceneForNewRoots(), std::move(self));
    for (std::size_t i = 0; i < _components.size(); ++i) ComponentAccess::ParentChanged(_components[i].get());
    RefreshActivation();
  }
  // Only the position is restored; scale and rotation keep their local values and may look
  // different under the new parent.
  if (worldPositionStays) _rect.SetPosition(world);
}

int Node::GetSiblingIndex() const {
  // _children merely gives the reference something to bind to for a node without an owner; the
  // next line returns before it is used.
  const auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
  if (!_parent && !_scene) return 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (!list) return;
  const int current = GetSiblingIndex();
  const int last = static_cast<int>(list->size()) - 1;
  // The index is the final place, counted after removal: with A, B, C, D, moving A to 2 leaves B,
  // C, D and then inserts to give B, C, A, D.
  index = std::clamp(index, 0, last);
  if (current < 0 || current == index) return;
  auto self = std::move((*list)[current]);
  list->erase(list->begin() + current);
  list->insert(list->begin() + index, std::move(self));
  // Reordering roots notifies nobody, as they have no parent.
  if (_parent) _parent->NotifyChildrenChanged();
}

void Node::SetAsLastSibling() {
  auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// A node counts as a child of itself, and a null ancestor gives false.
bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->_parent)
    if (n == ancestor) return true;
  return false;
}

// Follows one child name per step, inactive children included. "Panel/Title" looks for Panel, then
// for Title below it. The first child of a name is taken without going back: if it lacks Title,
// the result is null even when a second Panel has one. An empty path gives the node itself.
Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips the empty steps of leading, doubled or trailing slashes, so "a//b" means "a/b".
    if (step.empty()) continue;
    const Node* next = nullptr;
    for (const auto& c : n->_children)
      if (c->_name == step) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    n = next;
  }
  return const_cast<Node*>(n);
}

Node* Node::FindDeep(std::string_view name, bool includeInactive) const {
  // Everything below an inactive node is inactive too, so the whole branch can be dropped.
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (_name == name) return const_cast<Node*>(this);
  for (const auto& c : _children)
    if (Node* found = c->FindDeep(name, includeInactive)) return found;
  return nullptr;
}

// ---- copying --------------------------------------------------------------------------------------

std::unique_ptr<Node> Node::CloneTree(const Node& original, CloneMap& map) {
  std::unique_ptr<Node> copy(new Node(original._name));
  copy->_detached = true;  // inactive until attached
  copy->_activeSelf = original._activeSelf;
  copy->_rect = original._rect;
  // The map pairs each original with its copy, which lets OnCloned turn references into the old
  // tree into references into the new one.
  map._nodes[&original] = copy.get();
  for (const auto& c : original._components) {
    if (c->IsDestroyed()) continue;
    // Throwing here leaves nothing behind: the unique_ptrs free the partial copy, and none of its
    // hooks have run.
    if (!c->_cloner)
      throw base::Failure::Make("Component can not be copied: {0} on {1}", base::DemangledTypeName(typeid(*c)),
                                original.Path());
    std::unique_ptr<Component> cc = c->_cloner(*c);
    ComponentAccess::InitCopy(cc.get(), copy.get(), *c);
    map._components[c.get()] = cc.get();
    Component* raw = cc.get();
    if (auto* g = dynamic_cast<Graphic*>(raw); g && !copy->_graphic) copy->_graphic = g;
    if (auto* cg = dynamic_cast<CanvasGroup*>(raw); cg && !copy->_canvasGroup) copy->_canvasGroup = cg;
    if (auto* m = dynamic_cast<RectMask*>(raw); m && !copy->_rectMask) copy->_rectMask = m;
    if (auto* cv = dynamic_cast<Canvas*>(raw); cv && !copy->_canvas) copy->_canvas = cv;
    copy->_components.push_back(std::move(cc));
  }
  for (const auto& child : original._children) {
    if (child->_destroyPending) continue;
    auto cc = CloneTree(*child, map);
    cc->_parent = copy.get();
    // Only the top of the copy stays detached; the nodes below take their activation from their
    // parent.
    cc->_detached = false;
    copy->_children.push_back(std::move(cc));
  }
  return copy;
}

namespace {
void CallCloned(Node* n, const CloneMap& map) {
  for (const auto& c : n->Components()) ComponentAccess::Cloned(c.get(), map);
  for (const auto& child : n->Children()) CallCloned(child.get(), map);
}
}  // namespace

Node* Instantiate(const Node& original, Node* parent) {
  CloneMap map;
  std::unique_ptr<Node> copy = NodeAccess::Clone(original, map);
  Node* raw = copy.get();
  // Runs once the whole tree is copied, so every pair is in the map, and before attaching, so
  // references are already replaced when Awake runs.
  CallCloned(raw, map);
  if (parent)
    NodeAccess::Adopt(parent, std::move(copy));
  else
    NodeAccess::AttachRoot(std::move(copy));
  return raw;
}

Template Template::FromPrototype(std::unique_ptr<Node> prototype) {
  Template t;
  t._prototype = std::shared_ptr<Node>(std::move(prototype));
  return t;
}

Node* Template::Instantiate(Node* parent) const {
  // A builder takes precedence over a prototype.
  if (_builder) return _builder(parent);
  if (_prototype) return engine::Instantiate(*_prototype, parent);
  throw base::Failure("Instantiate of an empty template");
}

Node* Instantiate(const Template& t, Node* parent) { return t.Instantiate(parent); }

// ---- destruction ----------------------------------------------------------------------------------

namespace {
// Hooks go from parent to children, the reverse of ~Node, which frees the children first. Nothing
// is freed by this walk itself.
void RunDestroyHooks(Node* n) {
  for (std::size_t i = 0; i < n->Components().size(); ++i) ComponentAccess::Destroy(n->Components()[i].get());
  for (std::size_t i = 0; i < n->ChildCount(); ++i) RunDestroyHooks(n->Child(i));
}
}  // namespace

// The node stays in the tree, and its components go on running, until FlushDestroyed. The pending
// mark keeps it from being queued twice.
void Destroy(Node* node) {
  if (!node || node->IsDestroyPending()) return;
  NodeAccess::MarkPending(node);
  L().destroyNodes.push_back(NodeHandle(node));
}

// Queuing does not mark the component, so it may be listed twice; once the first entry is handled,
// the second no longer resolves.
void Destroy(Component* component) {
  if (!component || component->IsDestroyed()) return;
  L().destroyComponents.push_back(component->InstanceId());
}

void DestroyImmediate(Node* node) {
  if (!node) return;
  const NodeHandle h(node);
  NodeAccess::MarkPending(node);
  // Runs while the node is still attached, so OnDisable and OnDestroy can reach its parent and
  // scene.
  RunDestroyHooks(node);
  // A hook may itself have destroyed this node, and then the pointer must not be used again.
  if (!h.IsAlive()) return;
  std::unique_ptr<Node> owned = NodeAccess::Detach(node);
  // owned (if any) is destroyed here; a prototype without owner is left to its owner.
}

// ---- frame passes ---------------------------------------------------------------------------------

void detail::RunPendingStarts() {
  auto& l = L();
  // Components enabled by a Start run theirs in the same pass.
  for (std::size_t i = 0; i < l.pendingStart.size(); ++i) {
    Component* c = LookupComponent(l.pendingStart[i]);
    if (!c || ComponentAccess::Started(c) || !c->IsActiveAndEnabled()) continue;
    ComponentAccess::Start(c);
  }
  // Keep the ones still waiting (enabled, disabled again before their first frame).
  std::size_t w = 0;
  for (std::size_t i = 0; i < l.pendingStart.size(); ++i) {
    Component* c = LookupComponent(l.pendingStart[i]);
    // A component that is inactive now drops out of the list; Refresh adds it again when it is
    // next enabled.
    if (c && !ComponentAccess::Started(c) && c->IsActiveAndEnabled()) l.pendingStart[w++] = l.pendingStart[i];
  }
  l.pendingStart.resize(w);
}

namespace {
template <class F>
void RunList(std::vector<std::uint64_t>& list, F&& call) {
  bool dead = false;
  const std::size_t n = list.size();  // components listed during the pass start next frame
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = LookupComponent(list[i]);
    if (!c) {
      dead = true;
      continue;
    }
    // A component enabled after this frame's start pass is skipped until its Start has run.
    if (c->IsActiveAndEnabled() && ComponentAccess::Started(c)) call(c);
  }
  // Dead entries are removed only after the loop, since moving ids during it would make the index
  // skip some.
  if (dead) Compact(list);
}
}  // namespace

void detail::RunUpdates() {
  RunList(L().update, [](Component* c) { ComponentAccess::Update(c); });
}
void detail::RunLateUpdates() {
  RunList(L().lateUpdate, [](Component* c) { ComponentAccess::LateUpdate(c); });
}

void detail::FlushDestroyed() {
  auto& l = L();
  // Destroy hooks may destroy more; loop until the queues are empty.
  while (!l.destroyNodes.empty() || !l.destroyComponents.empty()) {
    for (std::size_t i = 0; i < l.destroyComponents.size(); ++i) {
      Component* c = LookupComponent(l.destroyComponents[i]);
      if (!c) continue;
      ComponentAccess::Destroy(c);
      // Looked up again because OnDisable or OnDestroy may already have freed the component.
      if ((c = LookupComponent(l.destroyComponents[i])) && c->Node()) NodeAccess::RemoveComponent(c->Node(), c);
    }
    l.destroyComponents.clear();
    // The size is read anew each round, so nodes queued by these hooks are handled before the
    // clear. A node already freed with its parent resolves to null, which DestroyImmediate
    // ignores.
    for (std::size_t i = 0; i < l.destroyNodes.size(); ++i) DestroyImmediate(l.destroyNodes[i].Get());
    l.destroyNodes.clear();
  }
}

std::size_t detail::LiveObjectCount() { return Reg().live; }

// The registry keeps its slots and generations, so old ids stay invalid. Components must be gone
// by now: one that survived would still have _listed set and would not enter the update lists
// again.
void detail::ResetLifecycle() {
  auto& l = L();
  l.pendingStart.clear();
  l.update.clear();
  l.lateUpdate.clear();
  l.destroyNodes.clear();
  l.destroyComponents.clear();
}

}  // namespace engine
