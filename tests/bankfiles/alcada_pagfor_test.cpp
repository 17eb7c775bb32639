// The approval limit of the supplier-payment choice: the data module refuses
// a title beyond the user's limit itself, so that a caller that skips the
// wizard's colours releases nothing beyond it.
#include "dmpagforenv.h"
#include "pagforfixture.h"

#include "checkacess.h"
#include "checkalcada.h"

namespace alcada_pagfor_test {

using namespace pagforteste;
using fintestes::MensagemDe;

class AlcadaPagFor : public PagForBase {
protected:
    void SetUp() override
    {
        PagForBase::SetUp();
        if (HasFatalFailure())
            return;
        Perfil(1, 237, QString(), QString(), QString());
        // Title 2 of 50,00 comes before title 1 of 100,00 in the list.
        Titulos({
            {1, 201, "100.00", "0", "2026-04-10", 1, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
            {2, 201, "50.00", "0", "2026-04-10", 1, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
        });
        FreeCheckAcess();
        CheckAcess()->Carrega(1, false, false);
    }

    void TearDown() override
    {
        FreeCheckAlcada();
        FreeCheckAcess();
    }

    void Limite(int tipo, int final)
    {
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA",
                      QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, "
                                     "FK_ALCADATIPO) VALUES (1, 'PAGTO', 'PAGTO', 0, %1, %2)")
                          .arg(final)
                          .arg(tipo),
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                      QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, %1)").arg(tipo)});
        FreeCheckAlcada();
    }

    QString Situacoes() const
    {
        return Coluna("SELECT LIST(PK_CPAG || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCPAG ORDER BY PK_CPAG)");
    }
};

TEST_F(AlcadaPagFor, ChoiceBeyondTheLimitReleasesNothing)
{
    struct Caso {
        const char* nome;
        int tipo;
        int limite;
        const char* erro;
        const char* situacoes;
    };
    const Caso casos[] = {
        {"the file's limit, beyond", 3, 99,
         "-O título NF-001, de 100,00, está fora da sua alçada de pagamento e não pode ser liberado ao banco; nada "
         "foi gravado.",
         "1:1 2:1"},
        {"the write-off's limit, beyond", 1, 60,
         "-O título NF-001, de 100,00, está fora da sua alçada de pagamento e não pode ser liberado ao banco; nada "
         "foi gravado.",
         "1:1 2:1"},
        {"within the limit", 3, 100, "<sem exceção>", "1:2 2:2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 1", "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '0'",
                      "DELETE FROM FINCPAGOCORRENCIA"});
        Limite(c.tipo, c.limite);
        auto dm = std::make_unique<TdmPagForEnv>();
        dm->DataInicial = QDate(2026, 4, 1);
        dm->DataFinal = QDate(2026, 4, 30);
        dm->SelecionaPerfil(1);
        dm->SelecionaTitulos(QString());
        ASSERT_EQ(dm->qTitulo->RecordCount(), 2);
        EXPECT_EQ(MensagemDe([&] { dm->GravaSelecao({1, 2}, QStringLiteral("PG070342.rem")); }),
                  QString::fromUtf8(c.erro));
        EXPECT_EQ(Situacoes(), QString::fromLatin1(c.situacoes));
        const bool liberou = QByteArray(c.situacoes) == "1:2 2:2";
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGINSTRPAGTO WHERE SITUACAO = '1'"), liberou ? "2" : "0");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), liberou ? "2" : "0");
    }
}

}  // namespace alcada_pagfor_test
