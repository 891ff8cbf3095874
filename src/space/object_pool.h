// object_pool.h — the indexed container that holds cameras, brushes and particle systems.
//
// A pool is a sparse array of owned elements addressed by small integer indices. It has a
// current element, which it publishes into two globals (element address and index) so that
// code all over the show can select an index and then work on "the current camera" or
// "the current brush". Selecting an empty index creates the element on the spot: the scene
// set-up builds its objects simply by selecting fresh indices.
//
// Whole-pool passes are always written as
//     if (pool.first()) do { ...work on the current element... } while (pool.next());
// and leave the first element current afterwards; callers count on that.
//
// Element addresses never change while the element lives (growing moves only the slot
// array). Nothing removes a single element: elements are replaced (create on an occupied
// index) or cleared all at once.
#pragma once

#include <cstring>

#include "shell/aligned_memory.h"

constexpr int kPoolEmptyLowest = 0x0FFFFFFF;  // `lowest` of an empty pool
constexpr int kPoolGrain = 256;               // capacity is always a multiple of this

template <class T>
struct ObjectPool {
    using Construct = T* (*)();     // one default element, nullptr when out of memory
    using Destruct = void (*)(T*);  // frees one element

    int lowest = kPoolEmptyLowest;  // lowest occupied index
    int highest = 0;                // highest occupied index (always occupied when non-empty)
    int capacity = 0;               // number of slots
    int reservedIndex = -1;         // never created
    T** slots = nullptr;            // capacity element pointers, nullptr = empty
    T** currentSlot = nullptr;
    int currentIndex = 0;
    T** outElement = nullptr;       // global receiving the current element
    int* outIndex = nullptr;        // global receiving the current index
    Construct construct = nullptr;
    Destruct destruct = nullptr;

    constexpr ObjectPool() = default;
    // A pool wired to its globals from the start; its slot array is made on first use, so
    // a pool that is a global works before (and without) init.
    constexpr ObjectPool(T** element, int* index, Construct make, Destruct free, int reserved)
        : reservedIndex(reserved), outElement(element), outIndex(index), construct(make), destruct(free) {}

    void init(T** element, int* index, Construct make, Destruct free, int reserved);
    int select(int index);   // 1 when the element exists now (created if needed)
    int create(int index);   // fresh element at index, replacing any old one
    int first();             // selects the lowest element; 0 when empty
    int next();              // selects the next element; at the end re-selects the first, returns 0
    T* peek(int index);      // slot content without publishing or creating
    // What select(index) would find, changing nothing (safe from several threads at once):
    // the element; nullptr where select would create one; `refused` set where select
    // refuses the index (negative or reserved).
    const T* existing(int index, bool& refused) const {
        refused = index < 0 || index == reservedIndex;
        return (!refused && index < capacity) ? slots[index] : nullptr;
    }
    void clear();            // destructs every element; capacity stays
    void destroy();          // clear and release the slot array

    bool empty() const { return highest < lowest; }

private:
    void publish(int index);
    bool grow(int index);
};

template <class T>
void ObjectPool<T>::init(T** element, int* index, Construct make, Destruct free, int reserved) {
    lowest = kPoolEmptyLowest;
    highest = 0;
    capacity = kPoolGrain;
    reservedIndex = reserved;
    slots = static_cast<T**>(alignedAlloc16(sizeof(T*) * kPoolGrain, 1));
    if (!slots) capacity = 0;
    currentSlot = slots;
    currentIndex = 0;
    outElement = element;
    outIndex = index;
    construct = make;
    destruct = free;
}

template <class T>
void ObjectPool<T>::publish(int index) {
    currentIndex = index;
    currentSlot = slots + index;
    if (outElement) *outElement = *currentSlot;
    if (outIndex) *outIndex = index;
}

template <class T>
int ObjectPool<T>::select(int index) {
    if (index < 0 || index == reservedIndex) return 0;
    if (index < capacity) {
        if (slots[index]) {
            publish(index);
            return 1;
        }
        currentIndex = index;
        currentSlot = slots + index;
    }
    return create(index);
}

template <class T>
bool ObjectPool<T>::grow(int index) {
    const int newCapacity = (index / kPoolGrain + 1) * kPoolGrain;
    T** grown = static_cast<T**>(alignedAlloc16(sizeof(T*) * newCapacity, 1));
    if (!grown) return false;
    if (!empty()) std::memcpy(grown + lowest, slots + lowest, sizeof(T*) * (highest - lowest + 1));
    alignedFree(slots);
    slots = grown;
    capacity = newCapacity;
    return true;
}

template <class T>
int ObjectPool<T>::create(int index) {
    if (index < 0 || index == reservedIndex) return 0;
    if (index >= capacity && !grow(index)) return 0;
    currentIndex = index;
    currentSlot = slots + index;
    if (*currentSlot) {
        destruct(*currentSlot);
        *currentSlot = nullptr;
    }
    T* element = construct();
    if (!element) return 0;  // the slot stays empty; lowest and highest keep their values
    *currentSlot = element;
    publish(index);
    if (index > highest) highest = index;
    if (index < lowest) lowest = index;
    return 1;
}

template <class T>
int ObjectPool<T>::first() {
    return (highest >= lowest && select(lowest)) ? 1 : 0;
}

template <class T>
int ObjectPool<T>::next() {
    if (currentIndex != highest) {
        // The scan is bounded by `highest`, so a pool whose top element failed to be
        // replaced still ends its pass instead of running off the slot array.
        for (int i = currentIndex + 1; i <= highest && i < capacity; ++i)
            if (slots[i]) return select(i);
    }
    if (!empty()) select(lowest);
    return 0;
}

template <class T>
T* ObjectPool<T>::peek(int index) {
    if (index < 0 || index >= capacity) return nullptr;
    currentIndex = index;
    currentSlot = slots + index;
    return *currentSlot;
}

template <class T>
void ObjectPool<T>::clear() {
    if (!empty()) {
        for (int i = lowest; i <= highest; ++i) {
            if (slots[i]) {
                destruct(slots[i]);
                slots[i] = nullptr;
            }
        }
    }
    lowest = kPoolEmptyLowest;
    highest = 0;
    // Nothing current survives a clear; a stale address would point at a freed element.
    if (outElement) *outElement = nullptr;
}

template <class T>
void ObjectPool<T>::destroy() {
    clear();
    alignedFree(slots);
    slots = nullptr;
    currentSlot = nullptr;
    capacity = 0;
    currentIndex = 0;
}
