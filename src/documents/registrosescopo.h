#pragma once

#include "kxfieldvalue.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// The register rows a run over many documents reads again for each of them
// (the products, fiscal formulas, classifications, CFOPs, physical operations
// and units of their items): while a scope lives, the items of every
// document take one shared object per key, read at its first question,
// instead of reading their own. Scopes nest; the objects go with the
// outermost. A document keeps only guarded pointers to them, which become
// empty when the scope ends, and then reads its own at its next question, so
// nothing a scope lent dangles. A document being saved never takes them: its
// save reads the registers anew. The billing run opens one around the
// building of its notes.
class TRegistrosEscopo final {
public:
    TRegistrosEscopo();
    ~TRegistrosEscopo();
    TRegistrosEscopo(const TRegistrosEscopo&) = delete;
    TRegistrosEscopo& operator=(const TRegistrosEscopo&) = delete;

    static bool Aberto();
    // The outermost scope open now, numbered from 1 in opening order; 0
    // without one. What a document keeps for a scope is known stale by it.
    static quint64 Geracao();
    // The scope's object of the key, read at the first question (an empty
    // object when no row has the key); nullptr without a scope or key.
    template <class T>
    static T* Objeto(const QVariant& chave);

    // The scope's object of a name, made once by the recipe (a unique_ptr of
    // T); nullptr without a scope.
    template <class T, class F>
    static T* Partilhado(const QString& nome, F&& cria);
    // A value the scope keeps under a name, asked once of the recipe; the
    // recipe's answer as it stands without a scope.
    template <class F>
    static QVariant Valor(const QString& nome, F&& le);

private:
    static QObject* Busca(const QString& chave);
    static const QVariant* BuscaValor(const QString& chave);
    static void GuardaValor(const QString& chave, const QVariant& valor);
    static void Guarda(const QString& chave, std::unique_ptr<QObject> objeto);
};

template <class T>
T* TRegistrosEscopo::Objeto(const QVariant& chave)
{
    if (!Aberto() || KxIsNull(chave))
        return nullptr;
    // Keys compare as the database compares them: exactly, but for
    // trailing blanks.
    QString valor = chave.toString();
    while (valor.endsWith(QLatin1Char(' ')))
        valor.chop(1);
    // The key of this kind asked last is answered at once while the same
    // outermost opening lives (its objects live as long as it does).
    struct TUltimo {
        quint64 geracao = 0;
        QString valor;
        T* objeto = nullptr;
    };
    thread_local TUltimo ultimo;
    const quint64 geracao = Geracao();
    if (ultimo.objeto && ultimo.geracao == geracao && ultimo.valor == valor)
        return ultimo.objeto;
    const QString texto = QLatin1String(T::staticMetaObject.className()) + QLatin1Char('|') + valor;
    T* resultado = static_cast<T*>(Busca(texto));
    if (!resultado) {
        auto objeto = std::make_unique<T>(nullptr);
        objeto->LoadByPk(chave);
        resultado = objeto.get();
        Guarda(texto, std::move(objeto));
    }
    ultimo.geracao = geracao;
    ultimo.valor = valor;
    ultimo.objeto = resultado;
    return resultado;
}

template <class T, class F>
T* TRegistrosEscopo::Partilhado(const QString& nome, F&& cria)
{
    if (!Aberto())
        return nullptr;
    const QString texto = QStringLiteral("*|") + nome;
    if (QObject* feito = Busca(texto))
        return static_cast<T*>(feito);
    std::unique_ptr<T> objeto = cria();
    T* resultado = objeto.get();
    Guarda(texto, std::move(objeto));
    return resultado;
}

template <class F>
QVariant TRegistrosEscopo::Valor(const QString& nome, F&& le)
{
    if (!Aberto())
        return le();
    if (const QVariant* lido = BuscaValor(nome))
        return *lido;
    const QVariant valor = le();
    GuardaValor(nome, valor);
    return valor;
}
