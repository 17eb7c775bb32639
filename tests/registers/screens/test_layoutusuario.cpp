#include "layoutusuario.h"

#include "checkacess.h"
#include "config.h"
#include "cooperador.h"
#include "environmentpesist.h"
#include "formpadraogeral.h"
#include "frmconfiguravisibilidadeobjtos.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxcombobox.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "testdatabase.h"
#include "visibilidadeobjetos.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A party screen in miniature: captioned edits, a look-up and a check box on a
// panel without a layout manager, a confidential memo and a rights-bound edit.
class TFrmLayoutTeste : public TFormPadraoGeral {
public:
    TFrmLayoutTeste()
    {
        setObjectName(QStringLiteral("ManCliForTeste"));
        resize(600, 400);
        painel = new QWidget(this);
        painel->setObjectName(QStringLiteral("PanelEdit"));
        painel->setGeometry(0, 0, 600, 400);
        Referencia = Edit(QStringLiteral("Referencia"), QStringLiteral("Referência"), QRect(10, 30, 120, 22));
        Situacao = Edit(QStringLiteral("Situacao"), QStringLiteral("Situação"), QRect(150, 30, 120, 22));
        Obs = Edit(QStringLiteral("Obs"), QStringLiteral("Observações"), QRect(10, 90, 300, 22));
        lcAtividade = new TKxLocateCode(painel);
        lcAtividade->setObjectName(QStringLiteral("lcAtividade"));
        lcAtividade->SetCaption(QStringLiteral("Atividade da Empresa"));
        lcAtividade->setGeometry(10, 150, 200, 22);
        ckbCliente = new TLabelDbCheckBox(painel);
        ckbCliente->setObjectName(QStringLiteral("ckbCliente"));
        ckbCliente->setText(QStringLiteral("Cliente"));
        ckbCliente->setGeometry(300, 30, 80, 22);
        layout = new TLayoutUsuario(this);
        layout->Confidenciais = {Obs};
        layout->AplicaDireitos = [this] { Situacao->setEnabled(situacaoLiberada); };
    }

    TLabelDBEdit* Edit(const QString& nome, const QString& caption, const QRect& geometria)
    {
        auto* edit = new TLabelDBEdit(painel);
        edit->setObjectName(nome);
        edit->SetCaption(caption);
        edit->setGeometry(geometria);
        return edit;
    }

    void FormShow() override
    {
        TFormPadraoGeral::FormShow();
        layout->Aplica();
    }

    QWidget* painel;
    TLabelDBEdit* Referencia;
    TLabelDBEdit* Situacao;
    TLabelDBEdit* Obs;
    TKxLocateCode* lcAtividade;
    TLabelDbCheckBox* ckbCliente;
    TLayoutUsuario* layout;
    bool situacaoLiberada = false;
};

const QString kTela = QStringLiteral("ManCliForTeste");

// ADMIN (10, administrator), MARIA (11, holds the visibility tool's right
// but is no administrator) and JOSE (12).
class LayoutUsuarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'CHEFE', 'CHEFE', '2')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'MARIA', 'MARIA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'JOSE', 'JOSE', '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (101, 'CADASTRO')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (101, 101, 11)",
            "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
            "SELECT GEN_ID(WFCELULAATIVIDADE, 1), 101, PK_ATIVIDADE, '' FROM WFATIVIDADE WHERE APELIDO = 'actConfiguraVisibilidade'",
        });
        TFormPadraoGeral::AplicaConfiguracaoUsuario = &TFrmConfiguraVisibilidadeObjtos::AplicaConfiguracaoUsuario;
        m_perguntaCaption = TLayoutUsuario::PerguntaCaption;
        m_perguntaFonte = TLayoutUsuario::PerguntaFonte;
        Login(12);
    }

    void TearDown() override
    {
        TLayoutUsuario::PerguntaCaption = m_perguntaCaption;
        TLayoutUsuario::PerguntaFonte = m_perguntaFonte;
        TFormPadraoGeral::AplicaConfiguracaoUsuario = nullptr;
        TEnvironmentPesist::UserKeySource = nullptr;
        FreeCheckAcess();
    }

    void Login(int id)
    {
        TCooperador* user = GetCooperador();
        user->SetId(id);
        user->SetNome(id == 10 ? QStringLiteral("CHEFE") : id == 11 ? QStringLiteral("MARIA") : QStringLiteral("JOSE"));
        user->SetStatus(id == 10 ? QStringLiteral("2") : QStringLiteral("0"));
        user->SetAdminLogin(false);
        CheckAcess()->Carrega(id, id == 10, false);
        TEnvironmentPesist::UserKeySource = [id] { return qint64(id); };
    }

    std::unique_ptr<TFrmLayoutTeste> AbreTela()
    {
        auto tela = std::make_unique<TFrmLayoutTeste>();
        tela->CreateForm();
        tela->show();
        m_sink.Clear();
        return tela;
    }

    static bool TemLinha(qint64 usuario)
    {
        std::unique_ptr<TKxDataSet> linha = TConfig::OpenSettingsRow(TEnvironmentPesist::MakeKey(usuario, kTela));
        return !linha->IsEmpty();
    }

    // A value written straight into a user's row, as an old or altered row could hold it.
    static void GravaNaLinha(qint64 usuario, const QString& caminho, const QString& tipo, const QVariant& valor)
    {
        const QString key = TEnvironmentPesist::MakeKey(usuario, kTela);
        TKxTransacao tx;
        TGRXMLReader reader;
        reader.SetCreateOnSeek(true);
        TConfig::LoadSettings(key, &reader);
        reader.ForceProp(caminho)->SetTypedValue(tipo, valor);
        TConfig::SaveSettings(key, &reader);
        tx.Commit();
    }

    static void Mouse(QWidget* alvo, QEvent::Type tipo, const QPoint& local)
    {
        QMouseEvent evento(tipo, QPointF(local), QPointF(alvo->mapToGlobal(local)), Qt::LeftButton,
                           tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &evento);
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    std::function<bool(QWidget*, QString*)> m_perguntaCaption;
    std::function<bool(QWidget*, QFont*)> m_perguntaFonte;
};

TEST_F(LayoutUsuarioTest, KeepsTheCaptionedEditsLookUpsAndCheckBoxesOnly)
{
    auto tela = AbreTela();
    QStringList nomes;
    for (QWidget* controle : tela->layout->Controles())
        nomes << controle->objectName();
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Obs"), QStringLiteral("Referencia"), QStringLiteral("Situacao"),
                                  QStringLiteral("ckbCliente"), QStringLiteral("lcAtividade")}));
    EXPECT_FALSE(tela->layout->Move(tela->painel, QPoint(50, 50)));
    EXPECT_EQ(tela->painel->pos(), QPoint(0, 0));
}

TEST_F(LayoutUsuarioTest, StoredLayoutFollowsItsUserOnly)
{
    QFont grande;
    grande.setPointSize(15);
    {
        auto tela = AbreTela();
        tela->layout->AbreDesigner();
        ASSERT_TRUE(tela->layout->Move(tela->Referencia, QPoint(200, 60)));
        ASSERT_TRUE(tela->layout->Redimensiona(tela->Referencia, QSize(180, 24)));
        ASSERT_TRUE(tela->layout->AlteraCaption(tela->Referencia, QStringLiteral("Ref. Cliente")));
        ASSERT_TRUE(tela->layout->AlteraCaption(tela->ckbCliente, QStringLiteral("É Cliente")));
        ASSERT_TRUE(tela->layout->AlteraFonte(tela->lcAtividade, grande));
        tela->layout->Fecha();
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(TemLinha(12));

    auto deJose = AbreTela();
    EXPECT_EQ(deJose->Referencia->geometry(), QRect(200, 60, 180, 24));
    EXPECT_EQ(deJose->Referencia->Caption(), QStringLiteral("Ref. Cliente"));
    EXPECT_EQ(deJose->ckbCliente->text(), QStringLiteral("É Cliente"));
    EXPECT_EQ(deJose->lcAtividade->font().pointSize(), 15);
    EXPECT_EQ(deJose->lcAtividade->CaptionFont().pointSize(), 15);

    Login(11);
    auto deMaria = AbreTela();
    EXPECT_EQ(deMaria->Referencia->geometry(), QRect(10, 30, 120, 22));
    EXPECT_EQ(deMaria->Referencia->Caption(), QStringLiteral("Referência"));
    EXPECT_EQ(deMaria->ckbCliente->text(), QStringLiteral("Cliente"));
}

TEST_F(LayoutUsuarioTest, ClosingWithoutEitherToolWritesNothing)
{
    {
        auto tela = AbreTela();
        tela->Referencia->move(300, 300);  // moved by the program, not by the user
        tela->layout->Fecha();
    }
    EXPECT_FALSE(TemLinha(12));
    auto tela = AbreTela();
    EXPECT_EQ(tela->Referencia->pos(), QPoint(10, 30));
}

TEST_F(LayoutUsuarioTest, DesignModeDragsResizesAndAsksCaptionAndFont)
{
    auto tela = AbreTela();
    TLabelDBEdit* ref = tela->Referencia;
    TLayoutUsuario::PerguntaCaption = [](QWidget*, QString* caption) {
        *caption = QStringLiteral("Cód. Ref.");
        return true;
    };
    TLayoutUsuario::PerguntaFonte = [](QWidget*, QFont* fonte) {
        fonte->setBold(true);
        return true;
    };

    // Outside the design mode the mouse reaches the edit as usual.
    Mouse(ref, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(ref, QEvent::MouseMove, QPoint(40, 30));
    Mouse(ref, QEvent::MouseButtonRelease, QPoint(40, 30));
    EXPECT_EQ(ref->pos(), QPoint(10, 30));

    tela->layout->AbreDesigner();
    Mouse(ref, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(ref, QEvent::MouseMove, QPoint(40, 30));
    Mouse(ref, QEvent::MouseButtonRelease, QPoint(40, 30));
    EXPECT_EQ(ref->pos(), QPoint(40, 50));

    // A press in the lower right corner resizes instead.
    const QPoint canto(ref->width() - 2, ref->height() - 2);
    Mouse(ref, QEvent::MouseButtonPress, canto);
    Mouse(ref, QEvent::MouseMove, canto + QPoint(30, 5));
    Mouse(ref, QEvent::MouseButtonRelease, canto + QPoint(30, 5));
    EXPECT_EQ(ref->geometry(), QRect(40, 50, 150, 27));

    Mouse(ref, QEvent::MouseButtonDblClick, QPoint(5, 5));
    EXPECT_EQ(ref->Caption(), QStringLiteral("Cód. Ref."));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), ref->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(ref, &menu);
    EXPECT_TRUE(ref->font().bold());

    // Typing changes no data while the screen is being arranged.
    const QString antes = ref->text();
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(ref, &tecla);
    EXPECT_EQ(ref->text(), antes);
    EXPECT_TRUE(tela->layout->DesignerUsado());

    tela->layout->FechaDesigner();
    Mouse(ref, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(ref, QEvent::MouseMove, QPoint(60, 60));
    Mouse(ref, QEvent::MouseButtonRelease, QPoint(60, 60));
    EXPECT_EQ(ref->pos(), QPoint(40, 50));
}

// A stored layout never shows nor enables anything: an old or altered row
// holding "Visible" and "Enabled" is ignored, and the rights and the
// confidential rule run after the layout.
TEST_F(LayoutUsuarioTest, LayoutCannotShowAConfidentialFieldNorEnableAFieldWithoutTheRight)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET CAMPOSCONFIDENCIAIS = '0'"});
    GravaNaLinha(12, QStringLiteral("Layout.Obs.Visible"), QStringLiteral("Boolean"), true);
    GravaNaLinha(12, QStringLiteral("Layout.Situacao.Enabled"), QStringLiteral("Boolean"), true);
    GravaNaLinha(12, QStringLiteral("Layout.Obs.Left"), QStringLiteral("Integer"), 400);

    auto tela = AbreTela();
    EXPECT_TRUE(tela->Obs->isHidden());
    EXPECT_EQ(tela->Obs->x(), 400);  // the layout itself was applied
    EXPECT_FALSE(tela->Situacao->isEnabled());

    // The design mode offers no way to show or enable a control.
    tela->layout->AbreDesigner();
    tela->layout->Move(tela->Obs, QPoint(20, 20));
    tela->layout->Fecha();
    auto outra = AbreTela();
    EXPECT_TRUE(outra->Obs->isHidden());
    EXPECT_FALSE(outra->Situacao->isEnabled());

    // The administrator sees it; with the parameter "1" everyone does.
    Login(10);
    EXPECT_FALSE(AbreTela()->Obs->isHidden());
    Login(12);
    m_db.Execute({"UPDATE CONFIGGERAL SET CAMPOSCONFIDENCIAIS = '1'"});
    EXPECT_FALSE(AbreTela()->Obs->isHidden());
}

TEST_F(LayoutUsuarioTest, OnlyAnAdministratorGetsTheVisibilityTool)
{
    struct Caso {
        int usuario;
        bool pode;
    };
    // MARIA holds the tool's activity right and is still refused here.
    for (const Caso& caso : {Caso{12, false}, Caso{11, false}, Caso{10, true}}) {
        SCOPED_TRACE(caso.usuario);
        Login(caso.usuario);
        auto tela = AbreTela();
        EXPECT_EQ(TLayoutUsuario::PodeConfigurarVisibilidade(), caso.pode);
        QPointer<TFrmConfiguraVisibilidadeObjtos> editor = tela->layout->AbreVisibilidade();
        EXPECT_EQ(!editor.isNull(), caso.pode);
        EXPECT_EQ(tela->findChildren<TFrmConfiguraVisibilidadeObjtos*>().isEmpty(), !caso.pode);
        EXPECT_EQ(tela->layout->DesignerUsado(), caso.pode);
        if (!caso.pode) {
            ASSERT_EQ(m_sink.Count(), 1);
            EXPECT_TRUE(m_sink.Last().Text.startsWith(QLatin1Char('-')));
        }
        delete editor.data();
    }
}

TEST_F(LayoutUsuarioTest, AdministratorHidesReferenciaForAnotherUser)
{
    Login(10);
    {
        auto tela = AbreTela();
        QPointer<TFrmConfiguraVisibilidadeObjtos> editor = tela->layout->AbreVisibilidade();
        ASSERT_FALSE(editor.isNull());
        for (int row = 0; row < editor->KxCheckList1->topLevelItemCount(); ++row) {
            if (editor->Controle(row) == tela->Referencia)
                editor->KxCheckList1->topLevelItem(row)->setCheckState(1, Qt::Unchecked);
        }
        EXPECT_TRUE(tela->Referencia->isHidden());
        tela->layout->Move(tela->Situacao, QPoint(160, 40));
        editor->ComboBox1->setCurrentIndex(editor->ComboBox1->findText(QStringLiteral("JOSE")));
        EXPECT_EQ(tela->layout->UsuarioDestino(), 12);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
        tela->layout->Fecha();
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(TemLinha(10));  // the administrator's own row is untouched

    Login(12);
    auto deJose = AbreTela();
    EXPECT_TRUE(deJose->Referencia->isHidden());
    EXPECT_EQ(deJose->Situacao->pos(), QPoint(160, 40));

    Login(10);
    auto doAdmin = AbreTela();
    EXPECT_FALSE(doAdmin->Referencia->isHidden());
    EXPECT_EQ(doAdmin->Situacao->pos(), QPoint(150, 30));
}

} // namespace
