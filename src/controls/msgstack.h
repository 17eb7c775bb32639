#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TGRObject;

// Parameters handed to a screen with a message.
using TParamsArray = QVariantList;

// The object of a message: a Qt object or an object of the TGR family, held
// weakly, so that one destroyed while its message waits reads as none instead
// of dangling. The stack never owns it.
class TMsgObject {
public:
    TMsgObject() = default;
    TMsgObject(QObject* object);
    TMsgObject(TGRObject* object);
    TMsgObject(std::nullptr_t) {}

    QObject* QtObject() const { return m_qt.data(); }
    TGRObject* GRObject() const;
    bool IsNull() const { return !QtObject() && !GRObject(); }
    // The object as T when it is one, else nullptr.
    template <class T>
    T* As() const
    {
        if (QObject* object = QtObject())
            return dynamic_cast<T*>(object);
        if (TGRObject* object = GRObject())
            return dynamic_cast<T*>(object);
        return nullptr;
    }

private:
    QPointer<QObject> m_qt;
    // Names the object as its Boss: reads nil once the object is destroyed.
    std::shared_ptr<TGRObject> m_watch;
};

// Objects and parameters posted to a screen about to open, addressed by the
// receiving form's name (empty: whichever screen takes messages first). The
// receiver pops them at its first show, newest first.
class TMsgStack {
public:
    void Push(const TMsgObject& object, const QString& formName, const TParamsArray& params = {});
    // The newest entry for this form (its objectName, any case) or for any
    // form; marks it taken. Without one, compacts the stack and answers false.
    bool Pop(const QObject* form, TMsgObject& object, TParamsArray& params);
    bool Pop(const QString& formName, TMsgObject& object, TParamsArray& params);
    // Drops the taken entries, keeping the order of the others.
    void Compacta();

    int Count() const { return m_entries.size(); }
    QString Addressee(int index) const { return m_entries.at(index).formName; }
    const TParamsArray& Params(int index) const { return m_entries.at(index).params; }

private:
    struct Entry {
        QString formName;  // "#" once taken
        TMsgObject object;
        TParamsArray params;
    };
    QVector<Entry> m_entries;
};
