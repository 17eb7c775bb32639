// Payables paid by passing received cheques on to the supplier.
#include "cpag_fixture.h"
#include "chequeterceirocpaghandle.h"
#include "chequeterceirodao.h"

namespace {

using namespace cpagtest;

// Adds cheque rows and a readable dump of write-offs on top of the payables fixture, and each test
// runs on that fixture's new database.
class ChequeTerceiroCPagTest : public CPagTest {
protected:
    // Inserts a cheque received on 2026-03-05. Status defaults to 1, which these cases treat as in
    // hand, and the value goes in as text cast to NUMERIC(18,4).
    void NovoCheque(qint64 chave, const char* numero, const char* valor, QDate emissao = QDate(2026, 4, 10),
                    int status = 1)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, CEDENTE, FK_BANCO, "
                    "FK_CHEQUETERCEIROSTATUS, DATAEMISSAO, DATARECEBIMENTO) VALUES (:K, :N, CAST(:V AS "
                    "NUMERIC(18,4)), 'MARIA', '001', :S, :E, '2026-03-05')",
                    {{"K", chave}, {"N", numero}, {"V", valor}, {"S", status}, {"E", emissao}});
    }

    // Returns one "title:paid/other additions/document type" entry per link row, ordered by
    // write-off key, so a write-off linked to two titles would appear twice.
    QStringList Baixas() const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(), "SELECT L.FK_CPAG, CAST(B.VALORDOCTOPAG AS NUMERIC(18,2)), "
                                                "CAST(COALESCE(B.VALOROUTROSACRES, 0) AS NUMERIC(18,2)), B.FK_TIPODOC "
                                                "FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L ON "
                                                "L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA ORDER BY B.PK_CPAGDOCBAIXA"))
            r << l[0].toString() + ":" + l[1].toString() + "/" + l[2].toString() + "/" + l[3].toString();
        return r;
    }
};

TEST_F(ChequeTerceiroCPagTest, ChequesPassedOnPayTheTitlesAndLeaveTheHand)
{
    struct Caso {
        QList<const char*> valores;
        QStringList baixas;
        QString situacoes;
    };
    // Both titles are 100.00. With one cheque of 150.00 the second title keeps 50 open and stays
    // at 9. With 250.00 the extra 50 lands in the second write-off's other additions.
    const Caso casos[] = {
        {{"150.00"}, {"1:100.00/0.00/180", "2:50.00/0.00/180"}, "10 9"},
        {{"250.00"}, {"1:100.00/0.00/180", "2:100.00/50.00/180"}, "10 10"},
        // The last title used up with a cheque left: a payment of 0,00 carries it.
        {{"100.00", "100.00", "50.00"}, {"1:100.00/0.00/180", "2:100.00/0.00/180", "2:0.00/50.00/180"}, "10 10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valores.size());
        // Each case starts from empty tables, with the links removed before the rows they join.
        m_db.Execute({"DELETE FROM FINCPAGCHEQUETERCEIROLINK", "DELETE FROM FINCHEQUETERCEIRO",
                      "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGOCORRENCIA", "DELETE FROM FINCPAGDOCBAIXA",
                      "DELETE FROM FINCPAG"});
        NovoTitulo(Titulo{1, "100.00", "P-1"});
        NovoTitulo(Titulo{2, "100.00", "P-2"});
        QList<qint64> cheques;
        for (const char* valor : c.valores) {
            // Cheque keys run 5, 6, 7 and their numbers C5, C6, C7, so the check after the loop
            // can name C5.
            cheques << 5 + cheques.size();
            NovoCheque(cheques.last(), QStringLiteral("C%1").arg(cheques.last()).toLatin1().constData(), valor);
        }
        TChequeTerceiroCPagHandle::PagaTitulos(200, {1, 2}, cheques, QDate(2026, 3, 12), false);
        EXPECT_EQ(Baixas(), c.baixas);
        // DISTINCT collapses to a single entry only when every cheque got status 3 and the same
        // pass-on date.
        EXPECT_EQ(Coluna("SELECT LIST(DISTINCT FK_CHEQUETERCEIROSTATUS || ' ' || DATAREPASSE) FROM FINCHEQUETERCEIRO"),
                  "3 2026-03-12");
        // There is one cheque link per write-off, so three cheques give three links even though
        // there are only two titles.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGCHEQUETERCEIROLINK").toInt(), c.baixas.size());
        const QString situacoes = Coluna("SELECT LIST(FK_SITUACAO, ' ') FROM (SELECT FK_SITUACAO FROM FINCPAG "
                                         "ORDER BY PK_CPAG)");
        EXPECT_EQ(situacoes, c.situacoes);
    }
    // A cheque no longer in hand cannot be passed on again.
    NovoTitulo(Titulo{3, "100.00", "P-3"});
    // Cheque 5 keeps status 3 from the last case, so passing it on again to a new title is
    // refused.
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroCPagHandle::PagaTitulos(200, {3}, {5}, QDate(2026, 3, 12), false); }),
              QString::fromUtf8("-O cheque C5 não está mais em carteira!"));
}

TEST_F(ChequeTerceiroCPagTest, ChequeDatedLaterIsListedLater)
{
    NovoCheque(1, "TARDE", "10.00", QDate(2026, 6, 1));
    NovoCheque(2, "CEDO", "10.00", QDate(2026, 4, 1));
    // Status 3 keeps FORA out of the list. The other two come in order of emission, so CEDO comes
    // before TARDE despite its higher key.
    NovoCheque(3, "FORA", "10.00", QDate(2026, 3, 1), 3);
    const TSqlComando sql = TChequeTerceiroDAO::SqlChequesEmCarteira(true, false);
    QStringList numeros;
    for (const auto& l : kxsql::Select(C(), sql.Sql, sql.Params))
        numeros << l[1].toString().trimmed();
    EXPECT_EQ(numeros, (QStringList{"CEDO", "TARDE"}));
}

} // namespace
