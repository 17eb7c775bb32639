#include "frmreavaliacaoestq.h"

#include "frareavaliacaoitem.h"

#include "reavaliacaoestq.h"
#include "reavaliacaohandle.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmReavaliacaoEstq::TFrmReavaliacaoEstq(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_reavaliacao(new TReavaliacaoEstq(this))
{
    setObjectName(QStringLiteral("FrmReavaliacaoEstq"));
    setWindowTitle(QStringLiteral("Reavaliação de Estoque"));
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grade = new QGridLayout(pnlCabecalho);
    grade->setContentsMargins(8, 24, 8, 4);
    const auto edit = [this](const char* nome, const QString& caption, const char* campo) {
        auto* e = new TKxDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        e->setReadOnly(true);
        return e;
    };
    Pk_reavaliacao = edit("Pk_reavaliacao", QStringLiteral("Código"), "PK_REAVALIACAO");
    DataProc = edit("DataProc", QStringLiteral("Data Processamento"), "DATAPROC");
    DataProc->setEnabled(false);
    DataGeracao = edit("DataGeracao", QStringLiteral("Data Geração"), "DATAGERACAO");
    btn1 = new QPushButton(QStringLiteral("Processar"), pnlCabecalho);
    btn1->setObjectName(QStringLiteral("btn1"));
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    grade->addWidget(Pk_reavaliacao, 0, 0);
    grade->addWidget(DataProc, 0, 1);
    grade->addWidget(DataGeracao, 0, 2);
    grade->addWidget(btn1, 0, 3, Qt::AlignBottom);
    pgcItens = new QTabWidget(KxPagDados);
    pgcItens->setObjectName(QStringLiteral("pgcItens"));
    tsItens = new QWidget(pgcItens);
    tsItens->setObjectName(QStringLiteral("tsItens"));
    pgcItens->addTab(tsItens, QStringLiteral("Itens"));
    pagina->addWidget(pnlCabecalho);
    pagina->addWidget(pgcItens, 1);

    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
    DS->OnStateChange = [this](TKxDataSource*) { DSDataChange(); };
}

TFrmReavaliacaoEstq::~TFrmReavaliacaoEstq()
{
    DS->OnDataChange = nullptr;
    DS->OnStateChange = nullptr;
}

void TFrmReavaliacaoEstq::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_reavaliacao);
    auto* layout = new QVBoxLayout(tsItens);
    layout->setContentsMargins(0, 0, 0, 0);
    fraItens = new TFraReavaliacaoItem(tsItens);
    layout->addWidget(fraItens);
    fraItens->SetBusiness(m_reavaliacao->GetItens(), BusinessDataSet());
    LookUpForm->SetSQL({TReavaliacaoHandle::SqlPesquisa()});
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    DSDataChange();
}

void TFrmReavaliacaoEstq::DSDataChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    const bool comDocumento = m_reavaliacao->Active() && !m_reavaliacao->IsEmpty();
    btn1->setEnabled(!editando && comDocumento && m_reavaliacao->IsFieldNull(TReavaliacaoEstq::Dataproc)
                     && m_reavaliacao->GetFieldAsInteger(TReavaliacaoEstq::Pk_reavaliacao) > 0);
    tsItens->setEnabled(editando);
}

void TFrmReavaliacaoEstq::Processa(const QDate& data)
{
    const int chave = m_reavaliacao->GetFieldAsInteger(TReavaliacaoEstq::Pk_reavaliacao);
    try {
        TReavaliacaoHandle::Processar(chave, data);
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        if (!texto.isEmpty())
            Mensagem(texto);
    }
    CarregaBusiness(chave);
    DSDataChange();
}

void TFrmReavaliacaoEstq::btn1Click()
{
    bool ok = false;
    const QString texto = QInputDialog::getText(this, QStringLiteral("Informe a Data"),
                                                QStringLiteral("Informe a Data para Ajuste do Estoque"),
                                                QLineEdit::Normal,
                                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), &ok);
    if (!ok)
        return;
    const QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) {
        Mensagem(QStringLiteral("'") + texto + QStringLiteral("' não é uma data válida."));
        return;
    }
    Processa(data);
}

void TFrmReavaliacaoEstq::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavEditar && m_reavaliacao->Active() && !m_reavaliacao->IsEmpty()
        && !m_reavaliacao->IsFieldNull(TReavaliacaoEstq::Dataproc)) {
        Mensagem(QStringLiteral("Alteração não permitida !"));
        trap = false;
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmReavaliacaoEstq::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    DSDataChange();
}
