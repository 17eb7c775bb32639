#include "frmchequeterceirodeposito.h"

#include "chequeterceirohandle.h"
#include "chequeterceirotelas.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmChequeTerceiroDeposito::TFrmChequeTerceiroDeposito(const QList<qint64>& cheques, const TKxDecimal& total,
                                                       QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_cheques(cheques)
{
    using chequeterceirotelas::U;
    setObjectName(QStringLiteral("FrmChequeTerceiroDeposito"));
    setWindowTitle(U("Depósito"));
    resize(520, 360);

    m_dados = new TKxDataSet(this);
    TKxFieldDef conta;
    conta.Name = QStringLiteral("Fk_contacorrente");
    conta.DataType = ftInteger;
    TKxFieldDef aprop;
    aprop.Name = QStringLiteral("Fk_apropfinan");
    aprop.DataType = ftInteger;
    m_dados->FieldDefs() = {conta, aprop};
    m_dados->CreateDataSet();
    m_dados->Append();
    m_dsDados = new TKxDataSource(this);
    m_dsDados->SetDataSet(m_dados);

    Pages->setTabText(Pages->indexOf(tsBegin), U("Dados para o depósito"));
    Label2->setText(U("Os dados acima serão utilizados como padrão em TODOS os lançamentos na conta corrente"));
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    Fk_contacorrente = new TKxLocateCode(tsBegin);
    Fk_contacorrente->setObjectName(QStringLiteral("Fk_contacorrente"));
    Fk_contacorrente->SetCaption(U("Conta Corrente para depósito"));
    Fk_contacorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    Fk_contacorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    Fk_contacorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    Fk_contacorrente->SetLocateDisplayField(QStringLiteral("Conta"));
    Fk_contacorrente->SetDataSource(m_dsDados);
    Fk_contacorrente->SetDataField(QStringLiteral("Fk_contacorrente"));
    Fk_apropfinan = new TKxLocateCode(tsBegin);
    Fk_apropfinan->setObjectName(QStringLiteral("Fk_apropfinan"));
    Fk_apropfinan->SetCaption(U("Apropriação financeira para depósito"));
    Fk_apropfinan->LocateTable = QStringLiteral("FinApropFinan");
    Fk_apropfinan->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    Fk_apropfinan->SetLocateSearchFields(QStringLiteral("Descricao"));
    Fk_apropfinan->SetLocateDisplayField(QStringLiteral("Descricao"));
    Fk_apropfinan->SetDataSource(m_dsDados);
    Fk_apropfinan->SetDataField(QStringLiteral("Fk_apropfinan"));
    edtValorTotal = new QLineEdit(tsBegin);
    edtValorTotal->setObjectName(QStringLiteral("edtValorTotal"));
    edtValorTotal->setReadOnly(true);
    edtValorTotal->setAlignment(Qt::AlignRight);
    edtValorTotal->setText(chequeterceirotelas::Formata(total));
    auto* opcoes = new QGroupBox(tsBegin);
    auto* linha = new QHBoxLayout(opcoes);
    rbDeposito = new QRadioButton(U("Depósito"), opcoes);
    rbDesconto = new QRadioButton(QStringLiteral("Desconto"), opcoes);
    rbDeposito->setChecked(true);
    linha->addWidget(rbDeposito);
    linha->addWidget(rbDesconto);
    linha->addStretch(1);
    pagina->insertWidget(0, Fk_contacorrente);
    pagina->insertWidget(1, Fk_apropfinan);
    auto* total_ = new QHBoxLayout;
    total_->addWidget(new QLabel(U("Total válido para depósito"), tsBegin));
    total_->addWidget(edtValorTotal);
    pagina->insertLayout(2, total_);
    pagina->insertWidget(3, opcoes);
    pagina->addStretch(1);
    disconnect(btnFinish, nullptr, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this,
            [this] { chequeterceirotelas::Protegido([this] { btnFinishClick(); }); });
}

void TFrmChequeTerceiroDeposito::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    HabilitaBotoes({bwFinalizar, bwCancelar});
    Fk_contacorrente->setFocus();
}

qint64 TFrmChequeTerceiroDeposito::Inteiro(const char* campo) const
{
    TKxField* f = m_dados->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TFrmChequeTerceiroDeposito::SetConta(qint64 conta)
{
    m_dados->Edit();
    m_dados->FieldByName(QStringLiteral("Fk_contacorrente"))->SetAsLargeInt(conta);
    m_dados->Post();
}

void TFrmChequeTerceiroDeposito::SetApropriacao(qint64 apropriacao)
{
    m_dados->Edit();
    m_dados->FieldByName(QStringLiteral("Fk_apropfinan"))->SetAsLargeInt(apropriacao);
    m_dados->Post();
}

void TFrmChequeTerceiroDeposito::btnFinishClick()
{
    if (m_dados->State() == dsEdit || m_dados->State() == dsInsert)
        m_dados->Post();
    const bool desconto = rbDesconto->isChecked();
    try {
        TChequeTerceiroHandle::Deposita(m_cheques, Inteiro("Fk_contacorrente"), Inteiro("Fk_apropfinan"), desconto);
    } catch (...) {
        // Cheques written before a failure stay deposited: the list must show them.
        m_alterado = true;
        throw;
    }
    m_alterado = true;
    accept();
}
