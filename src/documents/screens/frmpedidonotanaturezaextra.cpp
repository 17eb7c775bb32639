#include "frmpedidonotanaturezaextra.h"

#include "frapedidonotanaturezaextra.h"

#include "itempedidonota.h"
#include "pedidonota.h"
#include "pedidonotanaturezaextra.h"

#include <QVBoxLayout>

TFrmPedidoNotaNaturezaExtra::TFrmPedidoNotaNaturezaExtra(TPedidoNota* nota, QWidget* parent)
    : QDialog(parent), m_nota(nota)
{
    setObjectName(QStringLiteral("FrmPedidoNotaNaturezaExtra"));
    setWindowTitle(QStringLiteral("Naturezas Extras"));
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    m_frame = new TFraPedidoNotaNaturezaExtra(this);
    layout->addWidget(m_frame);
    m_frame->SetPedidoNota(nota);
}

TFrmPedidoNotaNaturezaExtra::~TFrmPedidoNotaNaturezaExtra() = default;

void TFrmPedidoNotaNaturezaExtra::Executa(TPedidoNota* nota)
{
    if (!nota->IsEditing())
        nota->Edit();
    TFrmPedidoNotaNaturezaExtra dialogo(nota);
    dialogo.exec();
}

// However it closes, the note is recomputed at its next save; the rows are
// saved with it by the screen that hosts the note.
void TFrmPedidoNotaNaturezaExtra::done(int r)
{
    if (m_nota) {
        m_nota->GetItems()->RecalcularTotais = true;
        TPedidoNotaNaturezaExtra* naturezas = m_nota->GetNaturezaExtra();
        if (naturezas->IsEditing())
            naturezas->Post();
    }
    QDialog::done(r);
}
