/*
 * Modal dialog that asks for a cancellation note and a reason, picked through a look-up over the
 * active FatMotivoContratoServico rows. The look-up edits a one-field in-memory data set that is
 * built on the first show. ObterMotivo runs the dialog and reads back the note, the reason key and
 * the answer. Ok records a positive answer and closes only when the note is filled; Cancelar
 * closes at once with a negative answer.
 */
#include "frmobservacaomotivocancelamento.h"

#include "formlauncher.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TFrmObservacaoMotivoCancelamento::MsgObservacaoObrigatoria =
    QStringLiteral("Obrigatório informar o motivo do cancelamento");

namespace frmobservacaomotivocancelamento {

// One field name serves as the look-up widget's object name, the data set's field and the field
// read by Motivo.
const QString Campo = QStringLiteral("FK_MOTIVOCONTRATOSERVICO");

} // namespace frmobservacaomotivocancelamento

TFrmObservacaoMotivoCancelamento::TFrmObservacaoMotivoCancelamento(const QString& modo, QWidget* parent)
    : QDialog(parent), m_dados(std::make_unique<TKxClientDataSet>()), m_ds(new TKxDataSource(this))
{
    using namespace frmobservacaomotivocancelamento;
    setObjectName(QStringLiteral("FrmObservacaoMotivoCancelamento"));
    setWindowTitle(QStringLiteral("Definição do motivo"));
    resize(480, 170);
    auto* layout = new QVBoxLayout(this);
    edtObservacao = new QLineEdit(this);
    edtObservacao->setObjectName(QStringLiteral("edtObservacao"));
    FK_MOTIVOCONTRATOSERVICO = new TKxLocateCode(this);
    FK_MOTIVOCONTRATOSERVICO->setObjectName(Campo);
    FK_MOTIVOCONTRATOSERVICO->SetCaption(QStringLiteral("Motivo"));
    FK_MOTIVOCONTRATOSERVICO->LocateTable = QStringLiteral("FatMotivoContratoServico");
    FK_MOTIVOCONTRATOSERVICO->SetLocateKeyField(QStringLiteral("pk_MotivoContratoServico"));
    FK_MOTIVOCONTRATOSERVICO->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_MOTIVOCONTRATOSERVICO->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_MOTIVOCONTRATOSERVICO->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    layout->addWidget(edtObservacao);
    layout->addWidget(FK_MOTIVOCONTRATOSERVICO);
    layout->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    // Mode "1" hides the note and fills it with non-empty text, so the check in PodeFechar passes
    // without typing.
    if (modo.trimmed() == QLatin1String("1")) {
        edtObservacao->setVisible(false);
        edtObservacao->setText(QStringLiteral("..."));
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TFrmObservacaoMotivoCancelamento::~TFrmObservacaoMotivoCancelamento()
{
    // Unbinds the look-up and the data source from the data set before it is destroyed.
    FK_MOTIVOCONTRATOSERVICO->SetDataSource(nullptr);
    m_ds->SetDataSet(nullptr);
}

void TFrmObservacaoMotivoCancelamento::showEvent(QShowEvent* event)
{
    // The in-memory row the look-up edits, made when the dialog shows.
    if (!m_dados->Active()) {
        TKxFieldDef def;
        def.Name = frmobservacaomotivocancelamento::Campo;
        def.DataType = ftInteger;
        m_dados->FieldDefs() = {def};
        m_dados->CreateDataSet();
        // Append leaves one row in insert state for the look-up to write into.
        m_dados->Append();
        m_ds->SetDataSet(m_dados.get());
        FK_MOTIVOCONTRATOSERVICO->SetDataSource(m_ds);
        FK_MOTIVOCONTRATOSERVICO->SetDataField(frmobservacaomotivocancelamento::Campo);
    }
    QDialog::showEvent(event);
}

QString TFrmObservacaoMotivoCancelamento::Observacao() const
{
    return edtObservacao->text().trimmed();
}

int TFrmObservacaoMotivoCancelamento::Motivo() const
{
    // Returns 0 before the dialog has been shown and when no reason was chosen.
    if (!m_dados->Active())
        return 0;
    TKxField* campo = m_dados->FieldByName(frmobservacaomotivocancelamento::Campo);
    return campo->IsNull() ? 0 : campo->AsInteger();
}

bool TFrmObservacaoMotivoCancelamento::PodeFechar()
{
    // Only a positive answer needs the note; a negative one always lets the dialog close.
    if (m_resposta && Observacao().isEmpty()) {
        Mensagem(MsgObservacaoObrigatoria);
        edtObservacao->setFocus();
        return false;
    }
    return true;
}

void TFrmObservacaoMotivoCancelamento::btnOkClick()
{
    // Set before PodeFechar because that check reads it.
    m_resposta = true;
    if (PodeFechar())
        QDialog::done(QDialog::Accepted);
}

void TFrmObservacaoMotivoCancelamento::btnCancelarClick()
{
    // done is called directly, so this path skips the check in the reject override.
    m_resposta = false;
    QDialog::done(QDialog::Rejected);
}

void TFrmObservacaoMotivoCancelamento::closeEvent(QCloseEvent* event)
{
    // The window's close box: the answer stands as it was last set.
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmObservacaoMotivoCancelamento::reject()
{
    // Escape reaches here as well; if a positive answer was set earlier, an empty note keeps the
    // dialog open.
    if (PodeFechar())
        QDialog::reject();
}

bool TFrmObservacaoMotivoCancelamento::ObterMotivo(QString& observacao, int& motivo, const QString& modo)
{
    // The outputs are cleared first. After the modal run they hold the dialog's note and reason
    // whatever the answer, so callers must check the returned answer.
    observacao.clear();
    motivo = 0;
    TFrmObservacaoMotivoCancelamento dialogo(modo, KxMainWindow());
    KxExecModal(&dialogo);
    observacao = dialogo.Observacao();
    motivo = dialogo.Motivo();
    return dialogo.Resposta();
}
