// The dated values of an index: one per month for a monthly index, one per
// day otherwise, and the date proposed after the latest value.
#include "vlrindice.h"

#include "businessvalidationmessagelist.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace vlrindice_test {

class VlrIndice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('IPC', 'INFLACAO', '1')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('DOL', 'DOLAR', '0')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('NOV', 'NOVO', '1')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('NOD', 'NOVO DIARIO', '0')",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (901, 'IPC', '2026-03-01', 1)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (902, 'DOL', '2026-03-01', 5)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (903, 'DOL', '2026-03-20', 5)",
        });
        m_valor.LoadNew();
    }

    // A new value of the index on that date: the validation's answer.
    bool Aceita(const char* indice, const QDate& data)
    {
        if (m_valor.IsEditing())
            m_valor.Cancel();
        m_valor.Append();
        m_valor.SetFieldAsString(TVlrIndice::fk_indice, QString::fromLatin1(indice));
        m_valor.SetFieldAsDateTime(TVlrIndice::data, QDateTime(data, QTime(0, 0)));
        m_valor.SetFieldAsFloat(TVlrIndice::valor, 2);
        return m_valor.ValidaData();
    }

    QDate Proposta(const char* indice)
    {
        if (m_valor.IsEditing())
            m_valor.Cancel();
        m_valor.Append();
        m_valor.SetFieldAsString(TVlrIndice::fk_indice, QString::fromLatin1(indice));
        return m_valor.GetFieldAsDateTime(TVlrIndice::data).date();
    }

    TKxTestDatabase m_db;
    TVlrIndice m_valor;
};

TEST_F(VlrIndice, MesOuDiaJaCadastradoERecusado)
{
    const struct {
        const char* Indice;
        QDate Data;
        bool Aceita;
    } casos[] = {
        {"IPC", QDate(2026, 3, 15), false},  // the month already has its value
        {"IPC", QDate(2026, 4, 1), true},
        {"DOL", QDate(2026, 3, 15), true},   // a daily index: another day
        {"DOL", QDate(2026, 3, 20), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Indice) + " " + c.Data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Aceita(c.Indice, c.Data), c.Aceita);
    }
    Aceita("IPC", QDate(2026, 3, 15));
    EXPECT_TRUE(m_valor.ValidationMessages()->GetText().contains(QStringLiteral("Data ou período já cadastrado!")));
    EXPECT_THROW(m_valor.Post(), EKxError);
}

TEST_F(VlrIndice, DataPropostaDepoisDoUltimoValor)
{
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(Proposta("IPC"), QDate(2026, 4, 1));
    EXPECT_EQ(Proposta("DOL"), QDate(2026, 3, 21));
    EXPECT_EQ(Proposta("NOV"), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(Proposta("NOD"), hoje);
}

}  // namespace vlrindice_test
