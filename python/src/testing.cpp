// qor._qor_testing: what only the tests use, kept out of the shipped
// module.  A test build builds it beside qor._qor, and so does the
// package's build where QOR_PYTHON_TESTING=1 is in its environment.
//
// A scripted bit generator replays given doubles, in a cycle, and counts
// its calls.  A "rendezvous" pair of them waits, at its first double, until
// the other of the pair has been called as well (for at most a few
// seconds): two threads drawing from the pair finish at once only when both
// draw at the same time, that is, when the sampler releases the GIL.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/random/bitgen.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct scripted {
  bitgen_t bitgen{};
  std::vector<double> values;
  std::size_t calls = 0;
  std::atomic<int>* partner_started = nullptr;  // the other's flag
  std::atomic<int> started{0};
  bool met = true;
  std::atomic<int>* shared_pair = nullptr;  // owned by the first of a pair

  static double next(void* state) {
    auto& s = *static_cast<scripted*>(state);
    if (s.calls == 0 && s.partner_started != nullptr) {
      s.started.store(1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (s.partner_started->load() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          s.met = false;
          break;
        }
        std::this_thread::yield();
      }
    }
    const double x = s.values[s.calls % s.values.size()];
    ++s.calls;
    return x;
  }
  static uint64_t next64(void* state) { return static_cast<uint64_t>(next(state) * 0x1p64); }
  static uint32_t next32(void* state) { return static_cast<uint32_t>(next(state) * 0x1p32); }
};

void free_scripted(PyObject* capsule) { delete static_cast<scripted*>(PyCapsule_GetContext(capsule)); }

scripted* scripted_of(PyObject* capsule) {
  if (PyCapsule_GetPointer(capsule, "BitGenerator") == nullptr) {
    return nullptr;
  }
  auto* s = static_cast<scripted*>(PyCapsule_GetContext(capsule));
  if (s == nullptr) {
    PyErr_SetString(PyExc_TypeError, "not a scripted bit generator");
  }
  return s;
}

PyObject* new_scripted(std::vector<double> values, scripted** made) {
  auto* s = new (std::nothrow) scripted;
  if (s == nullptr) {
    return PyErr_NoMemory();
  }
  s->values = std::move(values);
  s->bitgen.state = s;
  s->bitgen.next_double = &scripted::next;
  s->bitgen.next_uint64 = &scripted::next64;
  s->bitgen.next_uint32 = &scripted::next32;
  s->bitgen.next_raw = &scripted::next64;
  PyObject* capsule = PyCapsule_New(&s->bitgen, "BitGenerator", &free_scripted);
  if (capsule == nullptr || PyCapsule_SetContext(capsule, s) != 0) {
    delete s;
    Py_XDECREF(capsule);
    return nullptr;
  }
  *made = s;
  return capsule;
}

// _scripted(values): the capsule of a bit generator replaying values.
PyObject* make_scripted(PyObject*, PyObject* arg) {
  auto* a = reinterpret_cast<PyArrayObject*>(PyArray_FROM_OTF(arg, NPY_DOUBLE, NPY_ARRAY_IN_ARRAY));
  if (a == nullptr) {
    return nullptr;
  }
  const auto* x = static_cast<const double*>(PyArray_DATA(a));
  std::vector<double> values(x, x + PyArray_SIZE(a));
  Py_DECREF(a);
  if (values.empty()) {
    PyErr_SetString(PyExc_ValueError, "a scripted bit generator needs values");
    return nullptr;
  }
  scripted* s = nullptr;
  return new_scripted(std::move(values), &s);
}

// _rendezvous(): two capsules that wait for each other at their first draw.
PyObject* make_rendezvous(PyObject*, PyObject*) {
  scripted* a = nullptr;
  scripted* b = nullptr;
  PyObject* ca = new_scripted({0.5}, &a);
  if (ca == nullptr) {
    return nullptr;
  }
  PyObject* cb = new_scripted({0.5}, &b);
  if (cb == nullptr) {
    Py_DECREF(ca);
    return nullptr;
  }
  a->partner_started = &b->started;
  b->partner_started = &a->started;
  // Each keeps the other alive: the pair is freed with the tuple's owner
  // only once both capsules are gone, which the tests guarantee by keeping
  // both until the threads end.
  return Py_BuildValue("(NN)", ca, cb);
}

// _scripted_state(capsule): (calls, met).
PyObject* scripted_state(PyObject*, PyObject* capsule) {
  scripted* s = scripted_of(capsule);
  if (s == nullptr) {
    return nullptr;
  }
  return Py_BuildValue("(nO)", static_cast<Py_ssize_t>(s->calls), s->met ? Py_True : Py_False);
}

PyMethodDef methods[] = {
    {"_scripted", make_scripted, METH_O, "A bit generator capsule replaying the given doubles."},
    {"_rendezvous", make_rendezvous, METH_NOARGS,
     "Two capsules that wait for each other at their first draw."},
    {"_scripted_state", scripted_state, METH_O, "(calls, met) of a scripted bit generator."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT,
                          "_qor_testing",
                          "Scripted bit generators for qor's tests.",
                          -1,
                          methods,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__qor_testing(void);
PyMODINIT_FUNC PyInit__qor_testing(void) {
  import_array();
  return PyModule_Create(&module_def);
}
