#include "actioncatalogue.h"

#include "dm.h"
#include "formpadraogeral.h"
#include "kxconnection.h"
#include "msgstack.h"
#include "screenregistry.h"

#include <QAction>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ActionCatalogue, HoldsEveryActionOnceWithItsKind)
{
    const auto& rows = CatalogoAcoes();
    EXPECT_EQ(rows.size(), 502);
    QSet<QString> names;
    int counts[5] = {};
    for (const TAcaoCatalogo& row : rows) {
        const QString name = QString::fromLatin1(row.Name).toUpper();
        EXPECT_FALSE(names.contains(name)) << row.Name;
        names.insert(name);
        ++counts[int(row.Tipo)];
        EXPECT_EQ(row.Tipo == TTipoAcao::Formulario, row.FormClass[0] != '\0' && row.Tipo != TTipoAcao::Especial)
            << row.Name;
    }
    EXPECT_EQ(counts[int(TTipoAcao::Formulario)], 365);
    EXPECT_EQ(counts[int(TTipoAcao::Especial)], 12);
    EXPECT_EQ(counts[int(TTipoAcao::Vazia)], 47);
    EXPECT_EQ(counts[int(TTipoAcao::Modulo)] + counts[int(TTipoAcao::Grupo)], 78);
    EXPECT_EQ(counts[int(TTipoAcao::Modulo)], 8);

    const TAcaoCatalogo* row = FindAcaoCatalogo(QStringLiteral("acttabgerclicliFOR"));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->FormClass, "TManCliFor");
    EXPECT_EQ(FindAcaoCatalogo(QStringLiteral("ACTNAOEXISTE")), nullptr);
    EXPECT_FALSE(FindAcaoCatalogo(QStringLiteral("ACTTABGERREG"))->Visible);
}

class DmTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_dm.reset();
        for (const QString& name : m_registered)
            TScreenRegistry::Unregister(name);
    }

    void Register(const QString& className)
    {
        TScreenRegistry::Register(className, &TFormPadraoGeral::staticMetaObject,
                                  [](QWidget* parent) -> QWidget* { return new TFormPadraoGeral(parent); });
        m_registered << className;
    }

    TKxConnection m_connection;
    std::unique_ptr<TDM> m_dm;
    QStringList m_registered;
};

TEST_F(DmTest, ActionsOnlyForRegisteredScreens)
{
    Register(QStringLiteral("TManCliFor"));
    Register(QStringLiteral("TfrmPedidoSaida"));  // opened by four actions
    m_dm = std::make_unique<TDM>(&m_connection);

    for (const TAcaoCatalogo& row : CatalogoAcoes()) {
        QAction* action = m_dm->FindAction(QString::fromLatin1(row.Name));
        switch (row.Tipo) {
        case TTipoAcao::Formulario:
            EXPECT_EQ(action != nullptr, TScreenRegistry::IsRegistered(QString::fromLatin1(row.FormClass))) << row.Name;
            break;
        case TTipoAcao::Vazia:
            EXPECT_EQ(action, nullptr) << row.Name;
            break;
        case TTipoAcao::Modulo:
        case TTipoAcao::Grupo:
            ASSERT_NE(action, nullptr) << row.Name;
            // Executing a group or module does nothing.
            EXPECT_FALSE(m_dm->Executa(action, action)) << row.Name;
            break;
        case TTipoAcao::Especial:
            // Only "Sair", "Trocar Empresa" and "O.S. Web" (a page of the desktop's browser) need no screen.
            EXPECT_EQ(action != nullptr, QLatin1String(row.Name) == QLatin1String("ACTSAI")
                                             || QLatin1String(row.Name) == QLatin1String("actTrocarEmpresa")
                                             || QLatin1String(row.Name) == QLatin1String("actOsWeb"))
                << row.Name;
            break;
        }
    }
    for (const char* name : {"actPedidoSaida", "actOrcamento", "actOrcamentoAvanc", "actOrcamentoPDV"})
        EXPECT_NE(m_dm->FindAction(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(m_dm->FindAction(QStringLiteral("ACTNOTASAIDA")), nullptr);
    // Names look up without regard to case; texts default to the name.
    QAction* modulo = m_dm->FindAction(QStringLiteral("ACTVENDAS"));
    ASSERT_NE(modulo, nullptr);
    EXPECT_EQ(modulo->objectName(), QStringLiteral("actVendas"));
    EXPECT_EQ(modulo->text(), QStringLiteral("Vendas"));
}

TEST_F(DmTest, ScreenRegisteredLaterGetsItsActionOnRebuild)
{
    m_dm = std::make_unique<TDM>(&m_connection);
    EXPECT_EQ(m_dm->FindAction(QStringLiteral("ACTTABGERCLICLIFOR")), nullptr);
    Register(QStringLiteral("TManCliFor"));
    m_dm->CriaAcoes();
    EXPECT_NE(m_dm->FindAction(QStringLiteral("ACTTABGERCLICLIFOR")), nullptr);
}

TEST_F(DmTest, OwnsTheMessageStackOfEveryScreen)
{
    m_dm = std::make_unique<TDM>(&m_connection);
    EXPECT_EQ(DM(), m_dm.get());
    ASSERT_TRUE(TFormPadraoGeral::PilhaMensagens);
    EXPECT_EQ(TFormPadraoGeral::PilhaMensagens(), m_dm->MsgStack());
    EXPECT_EQ(m_dm->qGeral()->Connection(), &m_connection);
    EXPECT_TRUE(m_dm->qGeral()->CommandUpperCase());
    m_dm.reset();
    EXPECT_EQ(DM(), nullptr);
}

} // namespace
