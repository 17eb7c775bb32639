#include "frmlabelprop.h"

#include "grreportconfigpanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLabelProp::TfrmLabelProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLabelProp"));
    setWindowTitle(QStringLiteral("Propriedades"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edTexto = new QLineEdit(this);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    edTexto->setFont(fonte);
    edTexto->installEventFilter(this);
    cmbAlign = new QComboBox(this);
    cmbAlign->setObjectName(QStringLiteral("cmbAlign"));
    cmbAlign->addItems({QString::fromUtf8("Alinhar à esquerda"), QString::fromUtf8("Alinhar à direita"),
                        QStringLiteral("Centralizar")});
    auto* rotuloTexto = new QLabel(QStringLiteral("Texto:"), this);
    rotuloTexto->setBuddy(edTexto);
    auto* rotuloAlinhamento = new QLabel(QStringLiteral("Alinhamento:"), this);
    rotuloAlinhamento->setBuddy(cmbAlign);
    g->addWidget(rotuloTexto, 0, 0);
    g->addWidget(edTexto, 0, 1);
    g->addWidget(rotuloAlinhamento, 1, 0);
    g->addWidget(cmbAlign, 1, 1);
    g->setColumnMinimumWidth(1, 260);
    v->addLayout(g);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    v->addLayout(botoes);
    connect(edTexto, &QLineEdit::textChanged, this, &TfrmLabelProp::TextoAlterado);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLabelProp::Confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLabelProp::SetPanel(TGRReportLabelPnl* panel)
{
    m_panel = panel;
    if (!panel)
        return;
    m_capacity = panel->CellCount();
    edTexto->setEnabled(!panel->IsMacro());
    edTexto->setText(panel->Text());
    // Set on its own the text is cut too: an object made smaller than its
    // text keeps only what fits.
    TextoAlterado(edTexto->text());
    cmbAlign->setCurrentIndex(qBound(0, panel->Alignment(), 2));
}

void TfrmLabelProp::TextoAlterado(const QString& texto)
{
    if (!m_panel || m_panel->IsMacro() || m_capacity <= 0 || texto.size() <= m_capacity)
        return;
    const QSignalBlocker bloqueio(edTexto);
    edTexto->setText(texto.left(m_capacity));
}

bool TfrmLabelProp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edTexto && event->type() == QEvent::KeyPress && m_panel && !m_panel->IsMacro() &&
        m_capacity > 0 && edTexto->text().size() >= m_capacity) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        const QString texto = tecla->text();
        // At the capacity no character goes in; backspace, tab, Enter and the
        // keys that type nothing still work.
        if (!texto.isEmpty() && texto != QLatin1String("\b") && texto != QLatin1String("\t") &&
            texto != QLatin1String("\r") && texto.at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLabelProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (edTexto->isEnabled())
        edTexto->setFocus();
    else
        cmbAlign->setFocus();
}

void TfrmLabelProp::Confirma()
{
    if (m_panel) {
        m_panel->SetText(edTexto->text());
        m_panel->SetAlignment(cmbAlign->currentIndex());
    }
    accept();
}
