#pragma once
// The interface base of the object model: every interface derives from IUnknown (or from another interface), carries
// its GUID as IID and names its parent interface, so that one generic QueryInterface serves every class. As in the
// automation model, every interface pointer is also an IUnknown pointer: the three operations open every vtable.
#include "Guid.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);

// Inside an interface: FX_INTERFACE(ParentInterface, "{GUID}")
#define FX_INTERFACE(Parent, guid)                                                                                      \
    using InheritedIntf = Parent;                                                                                       \
    static constexpr GUID IID = GUID::fromLiteral(guid);

struct COM_EXPORT IUnknown {
    using InheritedIntf = void;
    static constexpr GUID IID = GUID::fromLiteral("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(const GUID& iid, void** obj) = 0;
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    ~IUnknown() = default;
};
using IInterface = IUnknown;

// The root of classes: a virtual destructor and the class name that messages show ("TfxDump").
class COM_EXPORT TObject {
public:
    virtual ~TObject();
    QString ClassName() const;
};

// Reference-holding smart pointer of an interface: AddRef on copy, Release on destruction.
template <class T>
class IPtr {
public:
    IPtr() = default;
    IPtr(std::nullptr_t) {}
    IPtr(T* raw) : p_(raw) { if (p_) p_->_AddRef(); }
    IPtr(const IPtr& other) : IPtr(other.p_) {}
    IPtr(IPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    IPtr(const IPtr<U>& other) : IPtr(static_cast<T*>(other.get())) {}
    ~IPtr() { reset(); }

    IPtr& operator=(const IPtr& other) { IPtr(other).swap(*this); return *this; }
    IPtr& operator=(IPtr&& other) noexcept { IPtr(std::move(other)).swap(*this); return *this; }
    IPtr& operator=(std::nullptr_t) { reset(); return *this; }

    // Takes over a reference that the caller already owns (the result of QueryInterface).
    static IPtr attach(T* raw) { IPtr r; r.p_ = raw; return r; }
    T* detach() { return std::exchange(p_, nullptr); }
    void reset() { if (T* old = std::exchange(p_, nullptr)) old->_Release(); }
    void swap(IPtr& other) noexcept { std::swap(p_, other.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Asks the object for another interface; empty when it does not offer it.
    template <class U>
    IPtr<U> query() const
    {
        void* out = nullptr;
        if (p_ && p_->QueryInterface(U::IID, &out) == S_OK)
            return IPtr<U>::attach(static_cast<U*>(out));
        return {};
    }

    friend bool operator==(const IPtr& a, const IPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const IPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Supports(obj, out): the object offers interface U; out receives it.
template <class U, class T>
bool Supports(const IPtr<T>& intf, IPtr<U>& out)
{
    out = intf.template query<U>();
    return bool(out);
}
template <class U, class T>
bool Supports(T* intf, IPtr<U>& out)
{
    return Supports(IPtr<T>(intf), out);
}
COM_EXPORT bool Supports(IUnknown* intf, const GUID& iid);
template <class T>
bool Supports(const IPtr<T>& intf, const GUID& iid)
{
    return Supports(static_cast<IUnknown*>(intf.get()), iid);
}

// The reference-counted interfaced object: destroyed by its last Release. Construction leaves the count at 0;
// hand the object to an IPtr at once.
class COM_EXPORT TInterfacedObject : public TObject, public IUnknown {
public:
    // The object's identity: the same pointer whichever interface it was reached through.
    IUnknown* AsUnknown() { return static_cast<IUnknown*>(this); }

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override;
    int32_t _Release() override;
    int32_t RefCount() const { return refCount_.load(std::memory_order_acquire); }

protected:
    // The interface of this object's own class for the identity, or nullptr; Implements<> extends it.
    virtual void* GetInterfaceEntry(const GUID& iid);

    std::atomic<int32_t> refCount_{0};
};

namespace fx_detail {
template <class I>
void* interfaceEntry(I* p, const GUID& iid)
{
    if (iid == I::IID)
        return p;
    if constexpr (std::is_same_v<typename I::InheritedIntf, IUnknown>)
        return nullptr;
    else
        return interfaceEntry<typename I::InheritedIntf>(static_cast<typename I::InheritedIntf*>(p), iid);
}
}  // namespace fx_detail

// class TfxDump : public Implements<TfxObject, IDump, IObjectRTTI> { ... };
// adds the listed interfaces (and their parents) to what Base answers; the three IUnknown operations of every listed
// interface go to Base's.
template <class Base, class... Intfs>
class Implements : public Base, public Intfs... {
public:
    using Base::Base;

    HRESULT QueryInterface(const GUID& iid, void** obj) override { return Base::QueryInterface(iid, obj); }
    int32_t _AddRef() override { return Base::_AddRef(); }
    int32_t _Release() override { return Base::_Release(); }

protected:
    void* GetInterfaceEntry(const GUID& iid) override
    {
        void* found = nullptr;
        ((found = found ? found : fx_detail::interfaceEntry<Intfs>(static_cast<Intfs*>(this), iid)), ...);
        return found ? found : Base::GetInterfaceEntry(iid);
    }
};

// Creates a reference-counted object and hands out its first reference.
template <class T, class I = T, class... Args>
IPtr<I> make_intf(Args&&... args)
{
    return IPtr<I>(static_cast<I*>(new T(std::forward<Args>(args)...)));
}
