#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The screens the program can open, by class name. Each area registers its
// screens at start-up (explicitly: a static library drops registrations made
// by unreferenced objects); the action catalogue makes an action only for a
// screen found here, so a screen that is not built has no action and its menu
// leaf stays hidden.
class TScreenRegistry final {
public:
    using TCreator = std::function<QWidget*(QWidget* parent)>;

    struct TEntry {
        QString ClassName;
        const QMetaObject* MetaObject = nullptr;
        TCreator Create;
    };

    template <class T>
    static void Register()
    {
        Register(T::staticMetaObject.className(), &T::staticMetaObject,
                 [](QWidget* parent) -> QWidget* { return new T(parent); });
    }
    static void Register(const QString& className, const QMetaObject* metaObject, TCreator creator);
    static void Unregister(const QString& className);

    static bool IsRegistered(const QString& className);
    // Nil when the class is not registered.
    static const TEntry* Find(const QString& className);
    static QStringList ClassNames();
};

// The shell's own screens.
void RegisterShellScreens();
