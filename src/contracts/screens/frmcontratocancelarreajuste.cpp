/*
 * A wizard that cancels one month's contract adjustments. The first page takes the company, month
 * and year. Reaching the second page from the first asks the owned adjustment handle for that
 * month's rows and lists them. The Finish button asks the handle to cancel the month. Both calls
 * receive the company from the spin box and the "MM/YYYY" text built by MesAno.
 */
#include "frmcontratocancelarreajuste.h"

#include "contratomanutencaoreajustehandle.h"
#include "erpinfo.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxconnection.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmContratoCancelarReajuste::TFrmContratoCancelarReajuste(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_processo(std::make_unique<TContratoManutencaoReajusteHandle>())
{
    setObjectName(QStringLiteral("FrmContratoCancelarReajuste"));
    setWindowTitle(QStringLiteral("Cancelar Reajuste"));
    resize(760, 520);
    Label2->setText(QStringLiteral(
        "Este assistente auxiliará no cancelamento de reajustes de um determinado mês e ano selecionado. Deverá ser "
        "cancelado sempre o último reajuste efetuado, caso seja informado datas inferiores ao último reajuste o "
        "sistema não efetuará o cancelamento."));
    Label2->setWordWrap(true);
    auto* form = new QFormLayout;
    Empresa = new QSpinBox(tsBegin);
    Empresa->setObjectName(QStringLiteral("Empresa"));
    Empresa->setRange(0, 999999);
    cbMes = new QComboBox(tsBegin);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    // The blank first entry makes January index 1, so the combo index is the month number that
    // MesAno formats; the blank entry has empty text, which PodeAvancar rejects.
    cbMes->addItem(QString());
    cbMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                     QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                     QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                     QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    cbAno = new QComboBox(tsBegin);
    cbAno->setObjectName(QStringLiteral("cbAno"));
    form->addRow(QStringLiteral("Empresa"), Empresa);
    form->addRow(QStringLiteral("Mês"), cbMes);
    form->addRow(QStringLiteral("Ano"), cbAno);
    auto* inicio = wizardpaginas::Layout(tsBegin);
    inicio->addLayout(form);
    inicio->addStretch(1);

    tsUltimo = wizardpaginas::NovaPagina(Pages, QStringLiteral("Último Reajuste efetuado"), "tsUltimo");
    grdContratos = new QTableWidget(0, 4, tsUltimo);
    grdContratos->setObjectName(QStringLiteral("grdContratos"));
    grdContratos->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Contrato"), QStringLiteral("Cliente"), QStringLiteral("Nome")});
    grdContratos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdContratos->horizontalHeader()->setStretchLastSection(true);
    lblClientes = new QLabel(tsUltimo);
    lblClientes->setObjectName(QStringLiteral("lblClientes"));
    wizardpaginas::Layout(tsUltimo)->addWidget(grdContratos, 1);
    wizardpaginas::Layout(tsUltimo)->addWidget(lblClientes);
    SetPaginas({tsBegin, tsUltimo});

    // After the inherited Finalizar has closed the wizard.
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        // The company and month are read at click time, so the cancellation uses whatever is shown
        // then, not necessarily the values CarregaReajustes listed.
        KxProtege([&] { m_processo->CancelaReajusteMes(Empresa->value(), MesAno()); });
    });
}

TFrmContratoCancelarReajuste::~TFrmContratoCancelarReajuste() = default;

void TFrmContratoCancelarReajuste::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Empresa->setValue(RunTimeSession()->GetERPInfo()->IdEmpresa);
    const int anoAtual = GetDefaultConnection()->DATE().year();
    // The list is rebuilt on every FormCreate: one entry per year from 2004 to the connection's
    // current year, with the last (current) year selected.
    cbAno->clear();
    for (int ano = 2004; ano <= anoAtual; ++ano)
        cbAno->addItem(QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')));
    cbAno->setCurrentIndex(cbAno->count() - 1);
}

QString TFrmContratoCancelarReajuste::MesAno() const
{
    // With Março chosen, index 3 gives "03/" followed by the year text; with no month chosen the
    // index is 0 and the text starts "00/".
    return QStringLiteral("%1/%2").arg(cbMes->currentIndex(), 2, 10, QLatin1Char('0')).arg(cbAno->currentText());
}

bool TFrmContratoCancelarReajuste::PodeAvancar(QWidget* nextPage)
{
    // Only a forward move onto tsUltimo is checked, so going back or finishing from the first page
    // passes unchecked.
    if (nextPage == tsUltimo && (cbMes->currentText().isEmpty() || cbAno->currentText().isEmpty())) {
        KxShowMessage(QStringLiteral("Deve ser informado o mês e o ano !"));
        cbMes->setFocus();
        return false;
    }
    return true;
}

void TFrmContratoCancelarReajuste::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado() || sheet != tsUltimo)
        return;
    HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
    // The rows are reloaded only when arriving from tsBegin, so a filter change on the first page
    // is always fetched again.
    if (PaginaAnterior() != tsBegin)
        return;
    try {
        CarregaReajustes();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TFrmContratoCancelarReajuste::CarregaReajustes()
{
    // The company is set on the handle as a field and also passed as an argument to the selection.
    m_processo->Empresa = Empresa->value();
    m_processo->SelecionaReajustesMes(Empresa->value(), MesAno());
    const auto& linhas = m_processo->ReajustesMes();
    // The grid is resized to exactly the returned count, and every cell is replaced, so rows from
    // an earlier load never remain.
    grdContratos->setRowCount(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        grdContratos->setItem(i, 0, new QTableWidgetItem(QString::number(linhas[i].pk_contrato)));
        grdContratos->setItem(i, 1, new QTableWidgetItem(linhas[i].numeroContrato));
        grdContratos->setItem(i, 2, new QTableWidgetItem(QString::number(linhas[i].pk_clifor)));
        grdContratos->setItem(i, 3, new QTableWidgetItem(linhas[i].nome));
    }
    lblClientes->setText(QString::number(linhas.size()) + QStringLiteral(" cliente(s)"));
}
