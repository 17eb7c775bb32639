#include "manbanco.h"

#include "dmbco.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manbanco {

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

const QString kPerguntaExclusao =
    QStringLiteral("Ao excluir um registro do Arquivo de Bancos\rvocê excluirá todos os cadastros relacionados\r"
                   "a esse registro.\r\rVocê deseja realmente excluir esse Registro?");

}  // namespace manbanco

TManBanco::TManBanco(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manbanco;
    setObjectName(QStringLiteral("ManBanco"));
    SetCaption(QStringLiteral("Bancos"));
    qBanco = DmBco()->qBanco;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_BANCOS AS CODIGO, NOMEREDUZIDO FROM ALLBANCOS")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,NOMEREDUZIDO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",NOMEREDUZIDO\"Nome Reduzido\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmBco()->DSBanco;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        e->OnExit = [this](QWidget* sender) {
            if (qBanco->State() == dsInsert || qBanco->State() == dsEdit) {
                if (!ValidaDados(sender))
                    throw EKxAbort();
            }
        };
        return e;
    };
    lDbPkBanco = edit("lDbPkBanco", QStringLiteral("Número Banco"), QStringLiteral("PK_BANCOS"));
    lDbNomeCompleto = edit("lDbNomeCompleto", QStringLiteral("Nome Completo"), QStringLiteral("NOMECOMPLETO"));
    lDbNomeReduzido = edit("lDbNomeReduzido", QStringLiteral("Nome Reduzido"), QStringLiteral("NOMEREDUZIDO"));
    localdepagamento =
        edit("localdepagamento", QStringLiteral("Local de Pagamento do Boleto"), QStringLiteral("LOCALDEPAGAMENTO"));
    grid->addWidget(lDbPkBanco, 0, 0);
    grid->addWidget(lDbNomeCompleto, 0, 1, 1, 2);
    grid->addWidget(lDbNomeReduzido, 1, 0);
    grid->addWidget(localdepagamento, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManBanco::~TManBanco() = default;

void TManBanco::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qBanco);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManBanco::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search is made ready here; the user runs it.
    if (!m_pesquisaCriada) {
        m_pesquisaCriada = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManBanco::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qBanco->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManBanco::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManBanco::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qBanco->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qBanco->SetParamByName(QStringLiteral("PK_BANCOS"), ChaveEscolhida());
        qBanco->Open();
        grpDados->setEnabled(false);
        lDbPkBanco->setEnabled(true);
    }
}

bool TManBanco::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManBanco::ValidaDados(QWidget* campo)
{
    using namespace manbanco;
    const bool todos = campo == nullptr;
    const bool inserindo = qBanco->State() == dsInsert;
    if (todos || campo == lDbPkBanco) {
        const QString numero = Texto(qBanco, "PK_BANCOS");
        if (numero.isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Código Banco"));
            lDbPkBanco->setFocus();
            return false;
        }
        if (inserindo
            && RecordExistsByValues(Conexao(qBanco), QStringLiteral("ALLBANCOS"), {QStringLiteral("PK_BANCOS")},
                                    {numero})) {
            Mensagem(QStringLiteral("O Codigo ") + numero + QStringLiteral(" já existe!"), 0);
            lDbPkBanco->setFocus();
            return false;
        }
    }
    if (todos || campo == lDbNomeCompleto) {
        const QString nome = Texto(qBanco, "NOMECOMPLETO");
        if (nome.isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Nome Completo"));
            lDbNomeCompleto->setFocus();
            return false;
        }
        // A new bank's short name is the start of its full name, each time
        // the full name is left.
        if (inserindo) {
            TKxField* reduzido = qBanco->FieldByName(QStringLiteral("NOMEREDUZIDO"));
            const int largura = reduzido->Size() > 0 ? reduzido->Size() : 20;
            reduzido->SetAsString(qBanco->FieldByName(QStringLiteral("NOMECOMPLETO"))->AsString().left(largura));
        }
    }
    return true;
}

void TManBanco::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manbanco;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = Pergunta(kPerguntaExclusao) == IDYES;
        break;
    case kxNavGravar:
        trap = ValidaDados();
        if (trap) {
            for (const char* campo : {"PK_BANCOS", "NOMECOMPLETO", "NOMEREDUZIDO", "LOCALDEPAGAMENTO"})
                Maiusculas(qBanco, campo);
        }
        break;
    default:
        break;
    }
}

void TManBanco::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manbanco;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        lDbPkBanco->setEnabled(true);
        lDbPkBanco->setFocus();
        break;
    case kxNavEditar:
        // A bank's number never changes: slips and files print it.
        grpDados->setEnabled(true);
        lDbPkBanco->setEnabled(false);
        lDbNomeCompleto->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (Conexao(qBanco)->InTransaction())
            Conexao(qBanco)->Commit();
        lDbPkBanco->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    case kxNavCancelar:
        lDbPkBanco->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
