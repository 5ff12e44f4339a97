#include "FxComObj.h"
#include "SysServ.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

constexpr GUID DIID_Events = GUID::fromLiteral("{5D0B7A31-2C64-4E8B-9F0A-7A1E3C2B9D41}");

// An automation object that fires events through one connection point.
class TEventSource : public Implements<TInterfacedObject, IConnectionPointContainer, IConnectionPoint> {
public:
    HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) override
    {
        if (iid != DIID_Events)
            return CONNECT_E_NOCONNECTION;
        *point = static_cast<IConnectionPoint*>(this);
        _AddRef();
        return S_OK;
    }
    HRESULT GetConnectionInterface(GUID& iid) override
    {
        iid = DIID_Events;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, int32_t& cookie) override
    {
        IPtr<IDispatch> events;
        void* out = nullptr;
        if (sink->QueryInterface(DIID_Events, &out) != S_OK)
            return CONNECT_E_CANNOTCONNECT;
        events = IPtr<IDispatch>::attach(static_cast<IDispatch*>(out));
        cookie = ++lastCookie_;
        sinks_.insert(cookie, events);
        return S_OK;
    }
    HRESULT Unadvise(int32_t cookie) override { return sinks_.remove(cookie) ? S_OK : CONNECT_E_NOCONNECTION; }

    // Fires an event with the arguments in declared order; by-reference ones are marked.
    HRESULT Fire(DISPID id, QList<Variant>& args, const QList<bool>& byRef)
    {
        std::vector<TDispArg> raw(size_t(args.size()));
        for (qsizetype i = 0; i < args.size(); ++i)
            raw[size_t(args.size() - 1 - i)] = {&args[i], byRef.value(i)};
        DISPPARAMS params{raw.data(), nullptr, uint32_t(raw.size()), 0};
        HRESULT result = S_OK;
        for (const auto& sink : std::as_const(sinks_))
            result = sink->Invoke(id, GUID{}, 0, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
        return result;
    }
    int SinkCount() const { return int(sinks_.size()); }

private:
    QMap<int32_t, IPtr<IDispatch>> sinks_;
    int32_t lastCookie_ = 0;
};

class TPlain : public TInterfacedObject {};

struct TForm : TObject {
    QStringList log;
};

}  // namespace

TEST(EventSink, HandlersRunInOrderWithSenderArgumentsAndReferences)
{
    auto* source = new TEventSource;
    IPtr<IConnectionPointContainer> holder(static_cast<IConnectionPointContainer*>(source));
    const int32_t baseRefs = source->RefCount();
    TForm form, other;
    {
        TfxEventSink sink;
        sink.AddEvent(1, &form, [](TObject* sender, const QList<Variant*>& args) {
            auto* f = static_cast<TForm*>(sender);
            f->log << u"first:"_qs + VarToStr(*args[0]) + u',' + VarToStr(*args[1]);
            *args[0] = u"changed by value"_qs;  // a copy: the caller does not see it
            *args[1] = 99;                      // by reference: the caller sees it
        });
        sink.AddEvent(2, &other, [](TObject* sender, const QList<Variant*>&) { static_cast<TForm*>(sender)->log << u"two"_qs; });
        sink.AddEvent(1, &form, [](TObject* sender, const QList<Variant*>& args) {
            static_cast<TForm*>(sender)->log << u"second:"_qs + VarToStr(*args[1]);
        });
        sink.AddEvent(1, &form, nullptr);  // an empty handler is skipped
        sink.Advise(holder.get(), DIID_Events);
        EXPECT_EQ(source->SinkCount(), 1);
        EXPECT_GT(source->RefCount(), baseRefs);  // the connection's reference to the sink counts on the source

        QList<Variant> args{Variant(u"Заказ"_qs), Variant(5)};
        EXPECT_EQ(source->Fire(1, args, {false, true}), S_OK);
        EXPECT_EQ(form.log, (QStringList{u"first:Заказ,5"_qs, u"second:99"_qs}));
        EXPECT_EQ(VarToStr(args[0]), u"Заказ"_qs);
        EXPECT_EQ(args[1].ToInt(), 99);
        EXPECT_TRUE(other.log.isEmpty());

        QList<Variant> none;
        EXPECT_EQ(source->Fire(77, none, {}), S_OK);  // no handler: still success

        IPtr<IDispatch> asEvents;
        void* out = nullptr;
        ASSERT_EQ(static_cast<IDispatch&>(sink).QueryInterface(DIID_Events, &out), S_OK);
        asEvents = IPtr<IDispatch>::attach(static_cast<IDispatch*>(out));
        int32_t count = -1;
        EXPECT_EQ(asEvents->GetTypeInfoCount(count), S_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(asEvents->GetIDsOfNames(GUID{}, nullptr, 0, 0, nullptr), E_NOTIMPL);
        asEvents = nullptr;

        sink.Unadvise();
        EXPECT_EQ(source->SinkCount(), 0);
        EXPECT_EQ(source->RefCount(), baseRefs);
        sink.Advise(holder.get(), DIID_Events);  // connected again; the destructor lets go
    }
    EXPECT_EQ(source->SinkCount(), 0);
    EXPECT_EQ(source->RefCount(), baseRefs);
}

TEST(EventSink, ErrorsOfAdviseAndOfHandlers)
{
    TfxEventSink sink;
    IPtr<IUnknown> plain = make_intf<TPlain, IUnknown>();
    try {
        sink.Advise(plain.get(), DIID_Events);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"IConnectionPointContainer: not implemented"_qs);
    }
    auto* source = new TEventSource;
    IPtr<IConnectionPointContainer> holder(static_cast<IConnectionPointContainer*>(source));
    EXPECT_THROW(sink.Advise(holder.get(), GUID::fromLiteral("{11111111-2222-3333-4444-555555555555}")), EOleSysError);
    EXPECT_EQ(sink.Source(), nullptr);

    QStringList shown;
    const TMessageBoxProc saved = FMessageBoxProc;
    FMessageBoxProc = [&](const QString&, const QString& text) { shown << text; };
    TForm form;
    sink.AddEvent(3, &form, [](TObject*, const QList<Variant*>&) { throw Exception(u"Ошибка обработчика"_qs); });
    sink.AddEvent(3, &form, [](TObject* sender, const QList<Variant*>&) { static_cast<TForm*>(sender)->log << u"next"_qs; });
    sink.Advise(holder.get(), DIID_Events);
    QList<Variant> none;
    EXPECT_EQ(source->Fire(3, none, {}), S_OK);
    FMessageBoxProc = saved;
    EXPECT_EQ(shown, QStringList{u"Ошибка обработчика"_qs});
    EXPECT_EQ(form.log, QStringList{u"next"_qs});
    sink.ClearEvents();
    EXPECT_EQ(source->Fire(3, none, {}), S_OK);
    EXPECT_EQ(form.log.size(), 1);
}
