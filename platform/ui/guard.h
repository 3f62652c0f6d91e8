#pragma once
// Exception fences for event handlers. Qt's event loop must never see a C++ exception, so every
// signal-to-handler connection of a module window goes through guard() or guardedConnect(), and
// code that runs inside an overridden event function goes through runGuarded(). An exception
// that reaches the fence is handed to reportException(): the silent abort is dropped, anything
// else goes to the application's exception hook or the default error box.
//
//   guardedConnect(B_Sair, &QAbstractButton::clicked, this, [this] { B_SairClick(B_Sair); });
//   connect(timer, &QTimer::timeout, this, guard(this, [this] { refresh(); }));
//
// The handler may take fewer arguments than the signal sends; the leading ones are passed.
// UI thread only.

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/ui/application.h"

namespace platform::ui {

namespace detail {

// Calls `f` with the longest leading part of `args` (a tuple of references) that it accepts.
template <std::size_t N, class F, class Tuple>
void callLeading(F& f, Tuple& args) {
    constexpr bool fits = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
    }
    (std::make_index_sequence<N>{});
    if constexpr (fits) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(std::move(args))...);
        }
        (std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler accepts none of the signal's leading arguments");
        if constexpr (N > 0) callLeading<N - 1>(f, args);
    }
}

}  // namespace detail

// Wraps `handler` so that no exception leaves it. `reporter` is the object named to the
// exception hook as the sender (normally the control or window that handles the event); it may
// be destroyed by the handler, in which case the hook gets nullptr.
template <class F>
auto guard(QObject* reporter, F&& handler) {
    return [reporter = QPointer<QObject>(reporter),
            handler = std::forward<F>(handler)](auto&&... args) mutable -> void {
        try {
            auto tuple = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            detail::callLeading<sizeof...(args)>(handler, tuple);
        } catch (...) {
            reportException(reporter.data(), std::current_exception());
        }
    };
}

// connect(sender, signal, context, guard(sender, handler)): the connection lives as long as
// both `sender` and `context`; exceptions are reported with `sender` as the sender.
template <class Sender, class Signal, class F>
QMetaObject::Connection guardedConnect(Sender* sender, Signal signal, const QObject* context,
                                       F&& handler) {
    return QObject::connect(sender, signal, context, guard(sender, std::forward<F>(handler)));
}

// The same for a member function of the receiver, the usual Qt form:
//   guardedConnect(B_Sair, &QToolButton::clicked, this, &TF_Print_Form5::B_SairClick);
template <class Sender, class Signal, class Object, class R, class... Params>
QMetaObject::Connection guardedConnect(Sender* sender, Signal signal,
                                       std::type_identity_t<Object>* receiver,
                                       R (Object::*method)(Params...)) {
    auto call = [receiver, method](auto&&... args)
        -> decltype(std::invoke(method, receiver, std::forward<decltype(args)>(args)...)) {
        return std::invoke(method, receiver, std::forward<decltype(args)>(args)...);
    };
    return guardedConnect(sender, signal, receiver, std::move(call));
}

// Runs `f` now behind the same fence; false when it ended with an exception.
template <class F>
bool runGuarded(QObject* reporter, F&& f) noexcept {
    try {
        std::invoke(std::forward<F>(f));
        return true;
    } catch (...) {
        reportException(reporter, std::current_exception());
        return false;
    }
}

}  // namespace platform::ui
