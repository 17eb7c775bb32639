// Payable titles created from documents and the titles of withheld taxes.
#include "contaspagarhandle.h"

#include "fincpag.h"
#include "fintestes.h"
#include "kxdataset.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest looks for a PrintTo overload for a value's type, so a failed EXPECT_EQ on two QStrings
// prints them as quoted text rather than as raw object bytes.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// The fixture is shared by both tests: one supplier, one tax creditor, a payables account, and tax
// rules that send taxes 2 and 3 to creditor 50.
class ContasPagarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        // Party 300 is the supplier the titles are made for, and party 50 is the creditor the tax
        // rules name. Tax 3's description is set to 10 characters so that, together with a
        // nine-digit number, it passes 15. Tax 4 gets no rule, which the "sem regra de vencimento"
        // case relies on.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (300, 'FORNECEDOR', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (50, 'RECEITA', '1')",
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1 WHERE PK_PREFERENCIA = 1",
            "UPDATE FINIMPOSTO SET DESCRICAO = 'COFINS RET' WHERE PK_IMPOSTO = 3",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "CALCULONFREF, PROGRAMAVENCTO, DIAFIXO) VALUES (1, 1, 2, 50, 'E', 'D', 20)",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "CALCULONFREF, PROGRAMAVENCTO, DIAFIXO) VALUES (2, 1, 3, 50, 'E', 'D', 20)",
        });
    }

    // A null field comes back as "<null>" so it cannot be confused with an empty string. Other
    // values are trimmed so padded CHAR columns compare equal to plain text.
    static QString Campo(TfinCPag* titulo, const char* nome)
    {
        TKxField* campo = titulo->DataSet()->FieldByName(QString::fromLatin1(nome));
        return campo->IsNull() ? QStringLiteral("<null>") : campo->AsString().trimmed();
    }

    TKxTestDatabase m_db;
};

TEST_F(ContasPagarTest, GeraTituloPreencheAsColunasEAceitaVencimentoRetroativo)
{
    // The title is built inside this transaction and is not written to the table by GeraTitulo
    // itself, as the count below checks.
    TKxTransacao tx;
    // The parcel value 100.005 has three decimals on purpose, to show how it is rounded. The due
    // date, the 5th, falls before the entry date, the 6th, and no refusal is raised.
    auto titulo = TContasPagarHandle::GeraTitulo(
        QStringLiteral("NF123/01"), 1, QDate(2024, 3, 1), fintestes::Dec("100.005"), 1, 300, QStringLiteral("R$"),
        QDate(2024, 3, 5), QDate(2024, 3, 6), QStringLiteral("NOTA DE COMPRA"), 15, 220, 77, QDate(), 0, TKxDecimal());
    EXPECT_EQ(Campo(titulo.get(), "MESREF"), QStringLiteral("03"));
    EXPECT_EQ(Campo(titulo.get(), "ANOREF"), QStringLiteral("2024"));
    // 100.005 is rounded half up to two places, giving 100.01, and the field shows it with four
    // decimals.
    EXPECT_EQ(Campo(titulo.get(), "VALORPARCELA"), QStringLiteral("100.0100"));
    // The origin document and its id are the two integer arguments 220 and 77, read back as
    // "220/77".
    EXPECT_EQ(Campo(titulo.get(), "FK_ORIGEMDOC") + QLatin1Char('/') + Campo(titulo.get(), "FK_ORIGEMDOCID"),
              QStringLiteral("220/77"));
    EXPECT_EQ(Campo(titulo.get(), "DTENTRADA"), QStringLiteral("2024-03-06"));
    // Not yet saved: the caller saves it in its transaction.
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), QStringLiteral("0"));
}

TEST_F(ContasPagarTest, TituloDeImpostoNumeroCredorERecusas)
{
    // A case holds the tax id, the number passed in, and either the NUMDOCTO expected on success
    // or the full refusal message.
    struct TCaso {
        const char* nome;
        int imposto;
        const char* numero;
        const char* esperado;  // NUMDOCTO, or the refusal
    };
    const TCaso casos[] = {
        {"descrição curta antes do número", 2, "123456789", "IR123456789"},
        {"passa de 15: descrição e chave de origem", 3, "123456789", "COFINS RET77"},
        {"imposto inexistente", 99, "1", "-Imposto ID \"99\" lançado não foi encontrado na tabela de impostos !"},
        {"sem regra de vencimento", 4, "1", "-Data de Vencimento não informada para o Imposto \"PIS\" !"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case gets its own transaction, so a refusal in one case leaves nothing behind for
        // the next.
        TKxTransacao tx;
        QString obtido;
        // MensagemDe runs the lambda and returns the message of the exception it throws, or "<sem
        // exceção>" when none is thrown. The checks inside run only when a title was built.
        const QString mensagem = fintestes::MensagemDe([&] {
            auto titulo = TContasPagarHandle::GeraTituloImposto(
                QString::fromLatin1(caso.numero), 1, QDate(2024, 3, 10), fintestes::Dec("15"), 1, 300,
                QStringLiteral("R$"), QDate(2024, 3, 5), QDate(2024, 3, 6), QStringLiteral("IMPOSTO"), caso.imposto, 220,
                77);
            obtido = Campo(titulo.get(), "NUMDOCTO");
            // The creditor comes from the tax rule, 50, and not from the supplier argument, 300.
            EXPECT_EQ(Campo(titulo.get(), "FK_CLIFOR"), QStringLiteral("50"));
            EXPECT_EQ(Campo(titulo.get(), "FK_TIPODOC"), QString::number(caso.imposto));
            // The due date is worked out from the tax rule, since no due date argument feeds it
            // directly. Tax 4 has no rule and is refused for that reason.
            EXPECT_NE(Campo(titulo.get(), "DTVENCIMENTO"), QStringLiteral("<null>"));
        });
        // On success the test compares the built NUMDOCTO, and on failure the refusal text.
        // "IR123456789" is 11 characters and keeps the number. "COFINS RET" plus the number would
        // be 19, so it takes the origin key 77 instead.
        EXPECT_EQ(mensagem == QStringLiteral("<sem exceção>") ? obtido : mensagem, QString::fromUtf8(caso.esperado));
    }
}

} // namespace
