#include "frmallcliforconfig.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAllCliForConfig::TFrmAllCliForConfig(qint64 cliFor, QWidget* parent)
    : TFormPadraoGeral(parent), m_cliFor(cliFor)
{
    setObjectName(QStringLiteral("FrmAllCliForConfig"));
    setWindowTitle(QStringLiteral("Configurações do Cliente"));
    resize(420, 300);

    qConfig = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM AllCliForConfig WHERE pk_CliFor = :PK_CLIFOR"), this);
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(qConfig);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto caixa = [this, layout](const char* nome, const QString& texto, const QString& campo) {
        auto* check = new TLabelDbCheckBox(this);
        check->setObjectName(QString::fromLatin1(nome));
        check->setText(texto);
        check->SetValueChecked(QStringLiteral("1"));
        check->SetValueUnchecked(QStringLiteral("0"));
        check->SetDataSource(m_ds);
        check->SetDataField(campo);
        layout->addWidget(check);
        return check;
    };
    ckbRecebeEmailResumoFat =
        caixa("ckbRecebeEmailResumoFat", QStringLiteral("Recebe E-mail Resumo Faturamento"), QStringLiteral("RECEBEEMAILRESUMOFAT"));
    layout->addSpacing(20);
    lcMensPadrao = new TKxLocateCode(this);
    lcMensPadrao->setObjectName(QStringLiteral("lcMensPadrao"));
    lcMensPadrao->SetCaption(QStringLiteral("Mensagem Padrão "));
    lcMensPadrao->LocateTable = QStringLiteral("FATMENSPADRAO");
    lcMensPadrao->SetLocateKeyField(QStringLiteral("PK_MENSPADRAO"));
    lcMensPadrao->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcMensPadrao->SetDataSource(m_ds);
    lcMensPadrao->SetDataField(QStringLiteral("FK_MENSPADRAO"));
    layout->addWidget(lcMensPadrao);
    ckbDestacaIRNFe = caixa("ckbDestacaIRNFe", QStringLiteral("Destacar IR na NF-e (Serviço)"), QStringLiteral("DESTACAIRNFE"));
    ckbContribuinte = caixa("ckbContribuinte", QStringLiteral("Contribuinte"), QStringLiteral("CONTRIBUINTE"));
    ckbReterPccProd = caixa("ckbReterPccProd", QStringLiteral("Reter NF Produto (Estatal)"), QStringLiteral("RETERPCCPROD"));
    ckbConsumidorFinal = caixa("ckbConsumidorFinal", QStringLiteral("Consumidor Final"), QStringLiteral("CONSUMIDORFINAL"));
    layout->addStretch(1);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    barra->addWidget(btnFechar);
    layout->addLayout(barra);
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Fechar();
        });
    });
}

TFrmAllCliForConfig::~TFrmAllCliForConfig() = default;

void TFrmAllCliForConfig::Executa(qint64 cliFor, QWidget* parent)
{
    TFrmAllCliForConfig form(cliFor, parent);
    form.CreateForm();
    // Through the launcher's runner, so that a test can drive the form.
    KxExecModal(&form);
}

void TFrmAllCliForConfig::FormShow()
{
    TFormPadraoGeral::FormShow();
    KxProtege([&] {
        AbreConfiguracao();
    });
}

void TFrmAllCliForConfig::AbreConfiguracao()
{
    if (m_aberta)
        return;
    // A party not written yet has no row to hang a configuration on.
    if (!RecordExistsByValues(qConfig->Connection(), QStringLiteral("ALLCLIFOR"), {QStringLiteral("PK_CLIFOR")},
                              {m_cliFor})) {
        setEnabled(false);
        throw EKxError(QStringLiteral("-Grave o Cliente/Fornecedor antes de alterar suas configurações."));
    }
    qConfig->Close();
    qConfig->SetParamByName(QStringLiteral("PK_CLIFOR"), m_cliFor);
    qConfig->Open();
    if (qConfig->IsEmpty()) {
        TKxConnection* conexao = qConfig->Connection() ? qConfig->Connection() : TKxConnection::GetDefault();
        TKxTransacao tx(conexao);
        // The key is a number, never typed text.
        ExecuteSQL(QStringLiteral("Insert Into AllCliForConfig (pk_CliFor) values (") + QString::number(m_cliFor)
                   + QLatin1Char(')'));
        tx.Commit();
        qConfig->Close();
        qConfig->Open();
    }
    qConfig->Edit();
    m_aberta = true;
}

void TFrmAllCliForConfig::Fechar()
{
    if (m_aberta && qConfig->Active()) {
        qConfig->CheckBrowseMode();
        TKxConnection* conexao = qConfig->Connection() ? qConfig->Connection() : TKxConnection::GetDefault();
        TKxTransacao tx(conexao);
        qConfig->ApplyChanges();
        tx.Commit();
        m_aberta = false;
    }
    close();
}

void TFrmAllCliForConfig::closeEvent(QCloseEvent* event)
{
    // Closed without "Fechar": the changes are dropped (the empty row stays).
    if (m_aberta && qConfig->Active() && (qConfig->State() == dsEdit || qConfig->State() == dsInsert))
        qConfig->Cancel();
    m_aberta = false;
    TFormPadraoGeral::closeEvent(event);
}
