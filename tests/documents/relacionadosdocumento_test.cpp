// The objects a document's items keep per key, and those a document built
// from another borrows from it: used while the other keeps them, never read
// again or changed from the borrower, let go when the borrower forgets.
#include "relacionadosdocumento.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace relacionadosdocumento_test {

// Counts its reads; "VAZIO" is a key without a row.
class TRegistro : public QObject {
public:
    explicit TRegistro(QObject* owner = nullptr) : QObject(owner) {}

    bool LoadByPk(const QVariant& value)
    {
        ++Leituras;
        m_chave = value.toString();
        m_ativo = true;
        return !IsEmpty();
    }
    bool Active() const { return m_ativo; }
    bool IsEmpty() const { return m_chave == QLatin1String("VAZIO") || m_chave == QLatin1String("0"); }
    QVariant PKValue() const { return m_chave; }
    void Close() { m_ativo = false; }

    int Leituras = 0;

private:
    QString m_chave;
    bool m_ativo = false;
};

TEST(RelacionadosDocumentoTest, ABorrowedObjectIsUsedUntilTheBorrowerForgetsIt)
{
    QObject pedido;
    QObject nota;
    TRelacionadosDocumento<TRegistro> doPedido;
    TRelacionadosDocumento<TRegistro> daNota;
    TRegistro* doOutro = doPedido.Get(&pedido, QStringLiteral("P1"));
    ASSERT_EQ(doOutro->Leituras, 1);

    daNota.Borrow(doOutro);
    // Keys match as the items write them: case and spaces aside.
    EXPECT_EQ(daNota.Get(&nota, QStringLiteral(" p1 ")), doOutro);
    EXPECT_EQ(doOutro->Leituras, 1);

    // The save reads its rows anew in an object of the borrower's own; the
    // lender's object is not read again from here.
    daNota.Forget();
    TRegistro* proprio = daNota.Get(&nota, QStringLiteral("P1"));
    EXPECT_NE(proprio, doOutro);
    EXPECT_EQ(proprio->parent(), &nota);
    EXPECT_EQ(proprio->Leituras, 1);
    EXPECT_EQ(doOutro->Leituras, 1);
    EXPECT_EQ(doPedido.Get(&pedido, QStringLiteral("P1")), doOutro);

    // Once it has its own, a borrow no longer replaces it.
    TRelacionadosDocumento<TRegistro> outroPedido;
    daNota.Borrow(outroPedido.Get(&pedido, QStringLiteral("P1")));
    EXPECT_EQ(daNota.Get(&nota, QStringLiteral("P1")), proprio);
}

// Items ask for the same key over and over: it is read once, and read again
// after Forget marks it stale or when its object was closed, however the key
// is written and whatever was asked or borrowed in between.
TEST(RelacionadosDocumentoTest, TheSameKeyAskedAgainIsReadAgainOnlyWhenStaleOrClosed)
{
    QObject nota;
    QObject pedido;
    TRelacionadosDocumento<TRegistro> daNota;
    TRelacionadosDocumento<TRegistro> doPedido;
    TRegistro* p1 = daNota.Get(&nota, QStringLiteral("P1"));
    const struct {
        const char* Passo;
        std::function<void()> Faz;
        int Leituras;
    } passos[] = {
        {"asked again", [&] { daNota.Get(&nota, QStringLiteral("P1")); }, 1},
        {"written otherwise", [&] { EXPECT_EQ(daNota.Get(&nota, QStringLiteral(" p1 ")), p1); }, 1},
        {"another key between", [&] { daNota.Get(&nota, QStringLiteral("P2")); daNota.Get(&nota, QStringLiteral("P1")); }, 1},
        {"a borrow between",
         [&] {
             daNota.Borrow(doPedido.Get(&pedido, QStringLiteral("P3")));
             daNota.Get(&nota, QStringLiteral("P1"));
         },
         1},
        {"forgotten", [&] { daNota.Forget(); EXPECT_EQ(daNota.Get(&nota, QStringLiteral("P1")), p1); }, 2},
        {"asked after the new read", [&] { daNota.Get(&nota, QStringLiteral("P1")); }, 2},
        {"closed", [&] { p1->Close(); EXPECT_EQ(daNota.Get(&nota, QStringLiteral("P1")), p1); }, 3},
        {"forgotten with another key last",
         [&] {
             daNota.Get(&nota, QStringLiteral("P2"));
             daNota.Forget();
             daNota.Get(&nota, QStringLiteral("P1"));
             daNota.Get(&nota, QStringLiteral("P1"));
         },
         4},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.Passo);
        passo.Faz();
        EXPECT_EQ(p1->Leituras, passo.Leituras);
        EXPECT_TRUE(p1->Active());
    }
}

// Keys compare as TBusiness::SameKey compares them, whatever the two types.
TEST(RelacionadosDocumentoTest, KeysCompareAsTheBusinessComparesThem)
{
    const QVariant chaves[] = {
        QVariant(),
        QVariant(QMetaType::fromType<qlonglong>()),
        QVariant(qlonglong(5)),
        QVariant(5),
        QVariant(short(5)),
        QVariant(uint(5)),
        QVariant(qlonglong(6)),
        QVariant(-5),
        QVariant(QStringLiteral("5")),
        QVariant(QStringLiteral(" p1 ")),
        QVariant(QStringLiteral("P1")),
        QVariant(5.0),
        QVariant(qlonglong(4294967301LL)),
    };
    for (const QVariant& a : chaves) {
        for (const QVariant& b : chaves) {
            SCOPED_TRACE(QStringLiteral("%1 (%2) x %3 (%4)")
                             .arg(a.toString(), QLatin1String(a.typeName()), b.toString(), QLatin1String(b.typeName()))
                             .toStdString());
            EXPECT_EQ(MesmaChave(a, b), TBusiness::SameKey(a, b));
        }
    }
}

TEST(RelacionadosDocumentoTest, ABorrowedObjectItsOwnerDestroysIsReadAgain)
{
    QObject nota;
    TRelacionadosDocumento<TRegistro> daNota;
    auto pedido = std::make_unique<QObject>();
    TRelacionadosDocumento<TRegistro> doPedido;
    daNota.Borrow(doPedido.Get(pedido.get(), QStringLiteral("P1")));
    pedido.reset();

    TRegistro* proprio = daNota.Get(&nota, QStringLiteral("P1"));
    ASSERT_NE(proprio, nullptr);
    EXPECT_EQ(proprio->parent(), &nota);
    EXPECT_EQ(proprio->Leituras, 1);
    // Its own now: forgetting marks it to be read again, in place.
    daNota.Forget();
    EXPECT_EQ(daNota.Get(&nota, QStringLiteral("P1")), proprio);
    EXPECT_EQ(proprio->Leituras, 2);
}

TEST(RelacionadosDocumentoTest, WhatCannotBeBorrowedIsLeftToTheBorrower)
{
    QObject dono;
    TRegistro fechado(&dono);
    TRegistro semLinha(&dono);
    semLinha.LoadByPk(QStringLiteral("VAZIO"));
    const struct {
        const char* Caso;
        TRegistro* Objeto;
        const char* Chave;
    } casos[] = {
        {"nothing", nullptr, "P1"},
        {"a closed object", &fechado, "P1"},
        {"an object without its row", &semLinha, "VAZIO"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        TRelacionadosDocumento<TRegistro> daNota;
        daNota.Borrow(caso.Objeto);
        TRegistro* lido = daNota.Get(&dono, QString::fromLatin1(caso.Chave));
        ASSERT_NE(lido, nullptr);
        EXPECT_NE(lido, caso.Objeto);
        EXPECT_EQ(lido->Leituras, 1);
    }
}

// A null key gives nothing until a key was asked, an empty object after;
// borrowing alone asks nothing.
TEST(RelacionadosDocumentoTest, ANullKeyGivesAnEmptyObjectOnlyAfterAKeyWasAsked)
{
    QObject dono;
    TRelacionadosDocumento<TRegistro> doPedido;
    TRelacionadosDocumento<TRegistro> daNota;
    daNota.Borrow(doPedido.Get(&dono, QStringLiteral("P1")));
    EXPECT_EQ(daNota.Get(&dono, QVariant()), nullptr);
    ASSERT_NE(daNota.Get(&dono, QStringLiteral("P1")), nullptr);
    daNota.Forget();
    TRegistro* vazio = daNota.Get(&dono, QVariant());
    ASSERT_NE(vazio, nullptr);
    EXPECT_TRUE(vazio->IsEmpty());
}

} // namespace relacionadosdocumento_test
