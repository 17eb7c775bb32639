#include "frmnotaimpressao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsysutils.h"
#include "rawprinter.h"

TFrmNotaImpressao::TFrmNotaImpressao(TSelecaoImpressaoNota& selecao, QWidget* parent)
    : QDialog(parent), m_selecao(selecao)
{
    setWindowTitle(QStringLiteral("Impressão de Nota"));
    setObjectName(QStringLiteral("frmNotaImpressao"));

    ProximaNota = new QLineEdit(this);
    ProximaNota->setObjectName(QStringLiteral("ProximaNota"));
    ProximaNota->setReadOnly(true);
    ProximaNota->setEnabled(false);
    cbLayout = new QComboBox(this);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    cbImpressora = new QComboBox(this);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    cbTipoImpressora = new QComboBox(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    dtEmissao = new QLineEdit(this);
    dtEmissao->setObjectName(QStringLiteral("dtEmissao"));
    dtEmissao->setInputMask(QStringLiteral("99/99/9999"));
    dtEmissao->setMaxLength(10);
    dtpEmissao = new QDateEdit(this);
    dtpEmissao->setObjectName(QStringLiteral("dtpEmissao"));
    dtpEmissao->setCalendarPopup(true);
    dtpEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Próxima Seqüencia"), ProximaNota);
    form->addRow(QStringLiteral("Layout"), cbLayout);
    form->addRow(QStringLiteral("Impressora "), cbImpressora);
    form->addRow(QStringLiteral("Tipo de Impressora "), cbTipoImpressora);
    auto* datas = new QHBoxLayout;
    datas->addWidget(dtEmissao);
    datas->addWidget(dtpEmissao);
    form->addRow(QStringLiteral("Data de Emissão"), datas);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);

    // The layouts of the document's group, each with its key.
    for (const TLayoutDoGrupo& l : LayoutsDoGrupo(selecao.GroupName))
        cbLayout->addItem(l.Name, l.Key);
    // A network printer's name shows from its "\\" on, as the spooler lists it.
    QStringList impressoras = KxPrinterNames();
    impressoras.append(TRawPrinter::ImpressoraLocal);
    for (const QString& nome : impressoras) {
        const int barra = int(nome.indexOf(QStringLiteral("\\\\")));
        cbImpressora->addItem(barra > 0 ? nome.mid(barra) : nome, nome);
    }
    const int atual = cbImpressora->findData(GetDefaultPrinterName());
    cbImpressora->setCurrentIndex(atual >= 0 ? atual : 0);
    cbTipoImpressora->addItems(TiposImpressoraNota());
    cbTipoImpressora->setCurrentIndex(0);

    ProximaNota->setText(selecao.NextNumber);
    dtpEmissao->setDate(selecao.IssueDate.isValid() ? selecao.IssueDate : QDate::currentDate());
    dtEmissao->setText(dtpEmissao->date().toString(QStringLiteral("dd/MM/yyyy")));
    const int escolhido = cbLayout->findText(selecao.LayoutName);
    cbLayout->setCurrentIndex(escolhido);
    if (escolhido < 0 && cbLayout->count() == 1)
        cbLayout->setCurrentIndex(0);
    dtEmissao->setVisible(!selecao.HideDate);
    dtpEmissao->setVisible(!selecao.HideDate);
    cbImpressora->setEnabled(selecao.EnablePrinter);
    cbTipoImpressora->setEnabled(selecao.EnablePrinter);

    connect(dtpEmissao, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dtEmissao->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(dtEmissao, &QLineEdit::editingFinished, this, [this] {
        try {
            dtEmissaoExit();
        } catch (const EKxError& e) {
            Mensagem(e.Message());
        }
    });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            Confirma();
        } catch (const EKxError& e) {
            Mensagem(e.Message());
        }
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmNotaImpressao::~TFrmNotaImpressao() = default;

QString TFrmNotaImpressao::SelectedLayoutKey() const
{
    return cbLayout->currentIndex() < 0 ? QString() : cbLayout->currentData().toString();
}

QDate TFrmNotaImpressao::DataDigitada() const
{
    const QDate data = QDate::fromString(dtEmissao->text(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("-'%1' não é uma data válida.").arg(dtEmissao->text()));
    return data;
}

void TFrmNotaImpressao::dtEmissaoExit()
{
    if (m_selecao.HideDate)
        return;
    const QDate data = DataDigitada();
    dtEmissao->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    dtpEmissao->setDate(data);
}

void TFrmNotaImpressao::Confirma()
{
    const QDate data = m_selecao.HideDate ? dtpEmissao->date() : DataDigitada();
    dtpEmissao->setDate(data);
    const QString recusa = RecusaDataEmissao(m_selecao, data);
    if (!recusa.isEmpty()) {
        Mensagem(recusa);
        return;
    }
    m_selecao.PrinterName = cbImpressora->currentData().toString();
    m_selecao.PrinterKind = cbTipoImpressora->currentText();
    m_selecao.PrinterIndex = SetDefaultPrinter(m_selecao.PrinterName);
    if (!SelectedLayoutKey().isEmpty())
        m_selecao.LayoutKey = SelectedLayoutKey();
    m_selecao.IssueDate = data;
    accept();
}

bool TFrmNotaImpressao::Executa(TSelecaoImpressaoNota& selecao)
{
    TFrmNotaImpressao form(selecao);
    return form.exec() == QDialog::Accepted;
}
