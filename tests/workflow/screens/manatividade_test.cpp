#include "manatividade.h"

#include "checkacess.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::string Std(const QString& s) { return s.toStdString(); }

QString Tipo(const char* tipo)
{
    return QStringLiteral("<ROOT><Definicoes><Tipo ValueType=\"String\" Value=\"%1\"/></Definicoes></ROOT>")
        .arg(QString::fromLatin1(tipo));
}

// Module 185 holds a register leaf (1851), a group (1852) with a process leaf
// (1853), a leaf of no type still in development (1854) and a deactivated leaf
// (1855); module 205 has only deactivated activities; 999 is no module.
// User 60 belongs to cell 50, which already holds 1853 with a monthly schedule.
class ManAtividade : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString insert = QStringLiteral(
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS, PARAMETROS) "
            "VALUES (%1, %2, '%3', '%4', '%5', %6, '%7', %8)");
        auto activity = [&](int key, const char* parent, const char* apelido, const char* nome, const char* grupo,
                            int ordem, const char* status, const QString& parametros) {
            return insert.arg(key)
                .arg(QString::fromLatin1(parent), QString::fromLatin1(apelido), QString::fromUtf8(nome),
                     QString::fromLatin1(grupo))
                .arg(ordem)
                .arg(QString::fromLatin1(status), parametros.isEmpty() ? QStringLiteral("NULL")
                                                                      : QLatin1Char('\'') + parametros + QLatin1Char('\''));
        };
        m_db.Execute({
            activity(185, "NULL", "actTstVendas", "AA Vendas", "1", 1, "0", QString()),
            activity(1851, "185", "actTstClientes", "Clientes", "0", 2, "0", Tipo("CAD")),
            activity(1852, "185", "actTstProc", "Processos", "1", 1, "0", QString()),
            activity(1853, "1852", "actTstFecha", "Fechamento", "0", 1, "2", Tipo("PROC")),
            activity(1854, "185", "actTstOutra", "Outra", "0", 3, "1", QString()),
            activity(1855, "185", "actTstVelha", "Velha", "0", 4, "3", Tipo("CAD")),
            activity(205, "NULL", "actTstCompras", "AB Compras", "1", 2, "0", QString()),
            activity(2051, "205", "actTstDesativada", "Desativada", "0", 1, "3", Tipo("CAD")),
            activity(999, "NULL", "actTstFora", "AA Fora", "1", 3, "0", QString()),
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (60, 'CELULA50', 'DA CELULA', '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (50, 'TESTE')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (51, 'OUTRA')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (500, 50, 60)",
            "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS, PERIODICIDADE, "
            "DIA, MES, HORA, STATUS) VALUES (500, 50, 1853, NULL, '3', '15', NULL, '08:30', '1')",
        });
        // The host's activities: those not deactivated.
        m_atividades.reset(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT * FROM WFATIVIDADE WHERE COALESCE(STATUS, '') <> '3'")));
        m_frame = std::make_unique<TmanAtividade>(&m_host);
        m_frame->SetModoEdicao(false);
        m_frame->SetModoCelula(true);
        m_frame->SetDataSetAtividades(m_atividades.get());
        m_frame->SetCelula(50);
        m_frame->Carregar(false);
    }

    QTreeWidgetItem* No(qint64 key) const { return m_frame->NoDaAtividade(key); }
    TKxDataSet* Linhas() const { return m_frame->qCelulaAtividade; }
    bool Linha(qint64 atividade) const
    {
        return Linhas()->Locate(QStringLiteral("FK_ATIVIDADE"), atividade);
    }
    QString Campo(const char* name) const { return Linhas()->FieldByName(QString::fromLatin1(name))->AsString(); }
    void Seleciona(qint64 key) { m_frame->Tree->setCurrentItem(No(key)); }

    // Saves the cell's rows as the cells editor does.
    void Salva()
    {
        TKxTransacao tx(m_db.Connection());
        m_frame->qCelulaAtividade->ApplyChanges();
        tx.Commit();
    }

    TKxTestDatabase m_db;
    QWidget m_host;
    std::unique_ptr<TKxDataSet> m_atividades;
    std::unique_ptr<TmanAtividade> m_frame;
};

TEST_F(ManAtividade, ModulesAndTreeOfferOnlyWhatMayBeGranted)
{
    EXPECT_TRUE(m_frame->Estado.isEmpty());
    // Sorted by name; a top activity that is no module is not offered.
    EXPECT_EQ(Std(m_frame->cbModulos->itemText(0)), "AA Vendas");
    EXPECT_EQ(Std(m_frame->cbModulos->itemText(1)), "AB Compras");
    EXPECT_EQ(m_frame->cbModulos->findText(QStringLiteral("AA Fora")), -1);
    EXPECT_EQ(m_frame->Modulo, 185);

    // Module root, then the activities by order; deactivated ones left out.
    QTreeWidgetItem* root = m_frame->Tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(Std(root->child(0)->text(0)), "Processos");
    EXPECT_EQ(Std(root->child(1)->text(0)), "Clientes");
    EXPECT_EQ(Std(root->child(2)->text(0)), "Outra");
    EXPECT_EQ(No(1855), nullptr);
    // The cell's rows tick their leaves; groups carry no tick.
    EXPECT_TRUE(TmanAtividade::Marcado(No(1853)));
    EXPECT_FALSE(TmanAtividade::Marcado(No(1851)));
    EXPECT_FALSE(No(1852)->data(0, Qt::CheckStateRole).isValid());

    m_frame->cbModulos->setCurrentIndex(1);
    EXPECT_EQ(m_frame->Modulo, 205);
    EXPECT_EQ(m_frame->Tree->topLevelItem(0)->childCount(), 0);
}

TEST_F(ManAtividade, ToggleLeavesAddRemoveRows)
{
    const int before = Linhas()->RecordCount();
    Seleciona(1851);
    EXPECT_TRUE(m_frame->gbPermissao->isHidden());
    m_frame->AlternaNo(No(1851));
    EXPECT_TRUE(TmanAtividade::Marcado(No(1851)));
    ASSERT_EQ(Linhas()->RecordCount(), before + 1);
    ASSERT_TRUE(Linha(1851));
    EXPECT_FALSE(Linhas()->FieldByName(QStringLiteral("PK_CELULAATIVIDADE"))->IsNull());
    EXPECT_EQ(Std(Campo("FK_CELULA")), "50");
    EXPECT_EQ(Std(Campo("PERIODICIDADE") + Campo("DIA") + Campo("HORA") + Campo("STATUS")), "0100:001");
    TGRXMLReader rights;
    rights.SetActive(true);
    rights.SetXMLText(Campo("PARAMETROS"));
    for (const char* path : {"Definicoes.Inclusao", "Definicoes.Alteracao", "Definicoes.Exclusao"})
        EXPECT_EQ(Std(rights.FindProp(QString::fromLatin1(path))->Value()), "Sim") << path;
    // A register activity shows its rights, all granted.
    EXPECT_FALSE(m_frame->gbPermissao->isHidden());
    EXPECT_TRUE(m_frame->gbProgramacao->isHidden());
    EXPECT_TRUE(m_frame->chkInclusao->isChecked() && m_frame->chkAlteracao->isChecked()
                && m_frame->chkExclusao->isChecked());

    m_frame->AlternaNo(No(1851));
    EXPECT_FALSE(TmanAtividade::Marcado(No(1851)));
    EXPECT_EQ(Linhas()->RecordCount(), before);
    EXPECT_FALSE(Linha(1851));
    EXPECT_TRUE(m_frame->gbPermissao->isHidden());

    // Groups are not toggled; a leaf of no type is, with neither panel.
    m_frame->AlternaNo(No(1852));
    EXPECT_EQ(Linhas()->RecordCount(), before);
    Seleciona(1854);
    m_frame->AlternaNo(No(1854));
    EXPECT_TRUE(Linha(1854));
    EXPECT_TRUE(m_frame->gbPermissao->isHidden());
    EXPECT_TRUE(m_frame->gbProgramacao->isHidden());

    // Nothing reaches the database until the host saves.
    std::unique_ptr<TKxDataSet> saved(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT COUNT(*) FROM WFCELULAATIVIDADE WHERE FK_CELULA = 50")));
    saved->Open();
    EXPECT_EQ(saved->Fields(0)->AsInteger(), 1);
}

TEST_F(ManAtividade, ProcessScheduleFollowsItsPeriodicity)
{
    Seleciona(1853);
    EXPECT_FALSE(m_frame->gbProgramacao->isHidden());
    EXPECT_TRUE(m_frame->gbPermissao->isHidden());
    EXPECT_EQ(Std(m_frame->cbPeriodicidade->currentText()), "Mensal");
    EXPECT_EQ(Std(m_frame->cbDia->Caption()), "Dia do Mês");
    EXPECT_EQ(Std(m_frame->cbDia->currentText()), "15º");
    EXPECT_FALSE(m_frame->cbDia->isHidden());
    EXPECT_TRUE(m_frame->cbMes->isHidden());
    EXPECT_FALSE(m_frame->edHora->isHidden());

    const struct {
        const char* code;
        bool hora, dia, mes;
        const char* caption;
    } cases[] = {{"2", true, true, false, "Dia da Semana"},
                 {"4", true, true, true, "Dia do Mês"},
                 {"1", true, false, false, nullptr},
                 {"0", false, false, false, nullptr}};
    ASSERT_TRUE(Linha(1853));
    Linhas()->Edit();
    for (const auto& c : cases) {
        Linhas()->FieldByName(QStringLiteral("PERIODICIDADE"))->SetAsString(QString::fromLatin1(c.code));
        EXPECT_EQ(!m_frame->edHora->isHidden(), c.hora) << c.code;
        EXPECT_EQ(!m_frame->cbDia->isHidden(), c.dia) << c.code;
        EXPECT_EQ(!m_frame->cbMes->isHidden(), c.mes) << c.code;
        if (c.caption)
            EXPECT_EQ(Std(m_frame->cbDia->Caption()), c.caption) << c.code;
    }
    Linhas()->Cancel();

    // Unticked and ticked again: a fresh row (the old schedule went with the old row).
    m_frame->AlternaNo(No(1853));
    EXPECT_FALSE(Linha(1853));
    m_frame->AlternaNo(No(1853));
    ASSERT_TRUE(Linha(1853));
    EXPECT_EQ(Std(Campo("PERIODICIDADE")), "0");
}

// A cell's rights edited and read back by the rights checker.
TEST_F(ManAtividade, RightsEditedAreReadBackByTheChecker)
{
    Seleciona(1851);
    m_frame->AlternaNo(No(1851));
    m_frame->chkExclusao->click();
    ASSERT_TRUE(Linha(1851));
    TGRXMLReader rights;
    rights.SetActive(true);
    rights.SetXMLText(Campo("PARAMETROS"));
    EXPECT_EQ(Std(rights.FindProp(QStringLiteral("Definicoes.Exclusao"))->Value()), "Nao");
    Salva();

    TCheckAcess checker(m_db.Connection());
    checker.Carrega(60, false, false);
    ASSERT_TRUE(checker.TemAcesso(QStringLiteral("actTstClientes")));
    EXPECT_EQ(Std(checker.GetDireitos()), "1101");
    EXPECT_TRUE(checker.TemAcesso(QStringLiteral("actTstFecha")));
    EXPECT_FALSE(checker.TemAcesso(QStringLiteral("actTstOutra")));

    // Rights changed again and a leaf removed, in a second save.
    Seleciona(1851);
    EXPECT_FALSE(m_frame->chkExclusao->isChecked());
    m_frame->chkInclusao->click();
    m_frame->chkExclusao->click();
    m_frame->AlternaNo(No(1853));
    Salva();
    TCheckAcess again(m_db.Connection());
    again.Carrega(60, false, false);
    ASSERT_TRUE(again.TemAcesso(QStringLiteral("actTstClientes")));
    EXPECT_EQ(Std(again.GetDireitos()), "0111");
    EXPECT_FALSE(again.TemAcesso(QStringLiteral("actTstFecha")));
}

TEST_F(ManAtividade, AnotherCellBringsItsOwnTicks)
{
    m_frame->SetCelula(51);
    EXPECT_EQ(m_frame->Celula(), 51);
    EXPECT_FALSE(TmanAtividade::Marcado(No(1853)));
    m_frame->AlternaNo(No(1851));
    ASSERT_TRUE(Linha(1851));
    EXPECT_EQ(Std(Campo("FK_CELULA")), "51");
    m_frame->SetCelula(50);
    EXPECT_TRUE(TmanAtividade::Marcado(No(1853)));
    EXPECT_FALSE(TmanAtividade::Marcado(No(1851)));
}

} // namespace
