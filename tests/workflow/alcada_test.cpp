#include "workflow_fixture.h"

#include "alcada.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <memory>
#include <optional>

namespace {

// Levels BAIXA (1), ALTA (2), FAIXA (3) and PAGAR (4) exist.
class AlcadaTest : public WorkflowTest {};

std::optional<qint64> Dinheiro(const char* text)
{
    if (!text)
        return std::nullopt;
    TKxDecimal value;
    TKxDecimal::TryParse(QString::fromLatin1(text), &value);
    return value.Rescaled(4).Units();
}

TEST_F(AlcadaTest, LevelsThatCouldNeverWorkAreRefused)
{
    const QString repetido = QStringLiteral("-Já existe uma Alçada com o código BAIXA!");
    const QString faixa = QStringLiteral("-Valor inicial não pode ser maior que o valor final!");
    const QString tipo = QStringLiteral("-Tipo de Alçada não pode estar vazio!");
    struct Caso {
        const char* nome;
        qint64 id;
        const char* apelido;
        const char* inicio;
        const char* final;
        std::optional<qint64> tipo;
        QStringList falhas;
    } casos[] = {
        {"nova, correta", 0, "MEDIA", "0", "5000", 7, {}},
        {"código de outra", 0, "BAIXA", "0", "10", 7, {repetido}},
        {"código de outra em minúsculas e com espaços", 0, " baixa ", "0", "10", 7, {repetido}},
        {"outra renomeada com o código", 2, "BAIXA", "0", "10", 7, {repetido}},
        {"a própria mantém o código", 1, "BAIXA", "0", "1000", 7, {}},
        {"início acima do final", 0, "INV", "100", "10", 7, {faixa}},
        {"início um décimo de milésimo acima", 0, "INV", "1000,0001", "1000", 7, {faixa}},
        {"início igual ao final", 0, "UM", "1000", "1000", 7, {}},
        {"sem final", 0, "ABERTA", "100", nullptr, 7, {}},
        {"sem tipo", 0, "SEMTIPO", "0", "10", std::nullopt, {tipo}},
        {"tudo errado, na ordem", 0, "alta", "10", "1", std::nullopt,
         {QStringLiteral("-Já existe uma Alçada com o código ALTA!"), faixa, tipo}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAlcada alcada;
        alcada.Id = c.id;
        alcada.Apelido = QString::fromUtf8(c.apelido);
        alcada.Inicio = Dinheiro(c.inicio);
        alcada.Final = Dinheiro(c.final);
        alcada.Tipo = c.tipo;
        QStringList falhas;
        for (const TAlcada::TFalha& falha : alcada.Falhas(m_db.Connection()))
            falhas << falha.Mensagem;
        EXPECT_EQ(falhas, c.falhas);
        try {
            alcada.Valida(m_db.Connection());
            EXPECT_TRUE(c.falhas.isEmpty());
        } catch (const EKxError& e) {
            ASSERT_FALSE(c.falhas.isEmpty()) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), c.falhas.first());
            EXPECT_TRUE(e.IsRefusal());
        }
    }
}

// Any writer that edits a level's row gets the same refusals.
TEST_F(AlcadaTest, RowOfADataSetIsCheckedAsItStands)
{
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFALCADA WHERE PK_ALCADA = 3")));
    q->Open();
    EXPECT_TRUE(TAlcada::DaLinha(q.get()).Falhas(m_db.Connection()).isEmpty());
    q->Edit();
    q->FieldByName(QStringLiteral("FINAL"))->SetAsString(QStringLiteral("99.9999"));
    q->FieldByName(QStringLiteral("FK_ALCADATIPO"))->Clear();
    q->FieldByName(QStringLiteral("APELIDO"))->SetAsString(QStringLiteral("pagar"));
    const TAlcada alcada = TAlcada::DaLinha(q.get());
    EXPECT_EQ(alcada.Id, 3);
    EXPECT_EQ(alcada.Inicio, std::optional<qint64>(1000000));
    EXPECT_EQ(alcada.Final, std::optional<qint64>(999999));
    QList<TAlcada::TRegra> regras;
    for (const TAlcada::TFalha& falha : alcada.Falhas(m_db.Connection()))
        regras << falha.Regra;
    EXPECT_EQ(regras, (QList<TAlcada::TRegra>{TAlcada::rgApelidoRepetido, TAlcada::rgFaixa, TAlcada::rgTipo}));
}

} // namespace
