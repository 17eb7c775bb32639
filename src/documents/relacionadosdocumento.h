#pragma once

#include "business.h"
#include "kxfieldvalue.h"
#include "registrosescopo.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>

// TBusiness::SameKey, with two keys of its whole-number types compared where
// they stand instead of through the metatype conversions; any other pair is
// left to it.
inline bool MesmaChave(const QVariant& a, const QVariant& b)
{
    // Read from the variant's own storage: for these types a null is only
    // the variant's null flag (as QVariant::isNull answers), and the type and
    // value sit inline, without the out-of-line accessors.
    const auto inteiro = [](const QVariant& v, qint64& n) {
        const QVariant::Private& dados = v.data_ptr();
        if (dados.is_null)
            return false;
        switch (dados.typeId()) {
        case QMetaType::Int:
            n = *static_cast<const int*>(v.constData());
            return true;
        case QMetaType::LongLong:
            n = *static_cast<const qlonglong*>(v.constData());
            return true;
        case QMetaType::Short:
            n = *static_cast<const short*>(v.constData());
            return true;
        default:
            return false;
        }
    };
    qint64 x = 0;
    qint64 y = 0;
    if (inteiro(a, x) && inteiro(b, y))
        return x == y;
    return TBusiness::SameKey(a, b);
}

// The objects one kind of foreign key of a document's items points to, one
// per key, read once while the document is open: items that alternate
// products or formulas no longer read them again at every change of row.
// Forget marks them all to be read again at their next use; the objects
// themselves stay, so that a pointer a caller holds stays valid. A document
// built from another (a note from its order) may borrow the other's objects
// instead of reading the same rows again.
template <class T>
class TRelacionadosDocumento {
public:
    // The object of the key, nullptr while the key is null and nothing was
    // asked before; once something was, a null key gives an empty object.
    // With usaEscopo, a key this document has no object of takes the open
    // TRegistrosEscopo's, as a borrowed one.
    T* Get(QObject* owner, const QVariant& value, bool usaEscopo = false)
    {
        if (value.isNull() || !value.isValid()) {
            if (!m_perguntado)
                return nullptr;
            if (!m_vazio)
                m_vazio = new T(owner);
            if (!m_vazio->Active())
                m_vazio->LoadByPk(QVariant(QStringLiteral("0")));
            return m_vazio.data();
        }
        // Items ask for the same key many times in a row: the key given last,
        // while nothing since marked objects stale or changed the table, is
        // answered by the object it gave, without normalizing the key again.
        const QString texto = value.toString();
        if (m_ultimo && m_ultimaVersao == m_versao && texto == m_ultimoTexto && m_ultimo->Active())
            return m_ultimo.data();
        const QString chave = texto.trimmed().toUpper();
        T* objeto = Procura(owner, value, chave, usaEscopo);
        m_ultimo = objeto;
        m_ultimoTexto = texto;
        m_ultimaVersao = m_versao;
        return objeto;
    }

    // Takes another document's object for its own key, when this document has
    // none of its own for it. The object stays the other's: it is used while
    // the other keeps it, and Forget lets it go instead of reading it again, so
    // that a save still reads its rows anew and the other's object is never
    // changed from here.
    void Borrow(T* objeto)
    {
        if (!objeto || !objeto->Active() || objeto->IsEmpty())
            return;
        const QString chave = objeto->PKValue().toString().trimmed().toUpper();
        if (chave.isEmpty() || m_porChave.value(chave))
            return;
        ++m_versao;
        m_porChave.insert(chave, objeto);
        m_vencidos.remove(chave);
        m_emprestados.insert(chave);
    }

    // Marks to be read again, at their next use, the document's own objects
    // whose row was missing when read: another window may have saved it
    // since. The rows found stay as read while the document is open.
    void ForgetMissing()
    {
        bool marcou = false;
        for (auto it = m_porChave.cbegin(); it != m_porChave.cend(); ++it) {
            T* objeto = it.value().data();
            if (objeto && objeto->Active() && objeto->IsEmpty() && !m_emprestados.contains(it.key())) {
                m_vencidos.insert(it.key());
                marcou = true;
            }
        }
        if (marcou)
            ++m_versao;
    }

    void Forget()
    {
        ++m_versao;
        for (const QString& chave : std::as_const(m_emprestados))
            m_porChave.remove(chave);
        m_emprestados.clear();
        for (auto it = m_porChave.cbegin(); it != m_porChave.cend(); ++it)
            m_vencidos.insert(it.key());
        if (m_vazio)
            m_vazio->Close();
    }

private:
    T* Procura(QObject* owner, const QVariant& value, const QString& chave, bool usaEscopo)
    {
        T* objeto = m_porChave.value(chave).data();
        if (!objeto) {
            // A borrowed object its document has let go: this one reads its own.
            m_emprestados.remove(chave);
            if (T* doEscopo = usaEscopo ? TRegistrosEscopo::Objeto<T>(value) : nullptr) {
                m_porChave.insert(chave, doEscopo);
                m_vencidos.remove(chave);
                m_emprestados.insert(chave);
                m_perguntado = true;
                return doEscopo;
            }
            objeto = new T(owner);
            objeto->LoadByPk(value);
            m_porChave.insert(chave, objeto);
        } else if (m_vencidos.remove(chave) || !objeto->Active()) {
            objeto->LoadByPk(value);
        }
        m_perguntado = true;
        return objeto;
    }

    QHash<QString, QPointer<T>> m_porChave;
    QSet<QString> m_vencidos;
    QSet<QString> m_emprestados;
    bool m_perguntado = false;
    QPointer<T> m_vazio;
    // Moves at every change of the table or of what is stale in it.
    quint64 m_versao = 0;
    quint64 m_ultimaVersao = 0;
    QPointer<T> m_ultimo;
    QString m_ultimoTexto;
};
