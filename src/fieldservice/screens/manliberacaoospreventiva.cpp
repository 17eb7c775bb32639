/*
 * Lets the user pick a company, compute which contracted machines are due for a preventive service
 * order, tick some of them and release them. TLiberacaoOSPreventiva holds the state: Processa
 * fills its Equipamentos list, ItensDe gives each machine's items, and Libera acts on the ticked
 * ones. The two plain tables are rebuilt from that list; check boxes in the first column write
 * back into each entry's Seleciona. Button actions run through Protegido, so framework errors
 * become messages.
 */
#include "manliberacaoospreventiva.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "liberacaoospreventiva.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manliberacaoospreventiva {

QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* grade = new QTableWidget(0, int(titulos.size()), pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    return grade;
}

// Formats a decimal with trailing zeros and a trailing point removed and a comma as separator:
// "12.500" becomes "12,5", "3.000" becomes "3". Text without a point, like "10", is left whole.
QString Numero(const TKxDecimal& valor)
{
    QString s = valor.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The screen raises its own errors with a leading "-", which is removed before display; exceptions
// other than EKxError pass through.
void Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
}

} // namespace manliberacaoospreventiva

TManLiberacaoOSPreventiva::TManLiberacaoOSPreventiva(QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_liberacao(std::make_unique<TLiberacaoOSPreventiva>())
{
    namespace lib = manliberacaoospreventiva;
    setObjectName(QStringLiteral("ManLiberacaoOSPreventiva"));
    SetCaption(QStringLiteral("Liberação de  O.S. Preventiva"));
    m_liberacao->Aviso = [](const QString& texto) { Mensagem(texto); };
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    btnProcessar = new QPushButton(QStringLiteral("&Processar"), this);
    btnProcessar->setToolTip(QStringLiteral("Processar O.S. preventiva"));
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), this);
    btnMarcarTodos->setToolTip(QStringLiteral("Marcar/Desmarcar todos"));
    btnLiberar = new QPushButton(QStringLiteral("&Liberar"), this);
    btnLiberar->setToolTip(QStringLiteral("Liberar saída de máquina"));
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    topo->addWidget(cbEmpresa, 1);
    topo->addWidget(btnProcessar);
    topo->addWidget(btnMarcarTodos);
    topo->addWidget(btnLiberar);
    layout->addLayout(topo);
    KXDBGContrato = lib::Grade(this, "KXDBGContrato",
                               {QStringLiteral("Seleciona"), QStringLiteral("Nº Contrato"), QStringLiteral("Cliente"),
                                QStringLiteral("Equipamento"), QStringLiteral("Descrição Equipamento")});
    layout->addWidget(KXDBGContrato);
    layout->addWidget(new QLabel(QStringLiteral("Preventiva"), this));
    dbgPreventiva = lib::Grade(this, "dbgPreventiva",
                               {QStringLiteral("Código Produto"), QStringLiteral("Descrição Produto"),
                                QStringLiteral("Qtde p/ Troca"), QStringLiteral("Qtde Usado"),
                                QStringLiteral("Qtde Preventiva"), QStringLiteral("Qtde Próxima Troca")});
    layout->addWidget(dbgPreventiva);
    resize(900, 560);

    try {
        for (const kxsql::TRow& e : kxsql::Select(TKxConnection::GetDefault(),
                                                  QStringLiteral("SELECT PK_EMPRESAS, NOME FROM VIEWALLEMPRESAS ORDER "
                                                                 "BY PK_EMPRESAS")))
            cbEmpresa->addItem(kxsql::Text(e.value(1)).trimmed(), kxsql::Key(e.value(0)));
    } catch (const EKxError&) {
        // Without the list the box stays empty and the release refuses to run.
    }
    // Preselects the session's company; if it is missing from the list no item is selected and
    // Processa and Libera refuse to run.
    cbEmpresa->setCurrentIndex(cbEmpresa->findData(qint64(RunTimeSession()->GetERPInfo()->IdEmpresa)));

    connect(btnProcessar, &QPushButton::clicked, this, [this] { lib::Protegido([&] { Processa(); }); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { lib::Protegido([&] { MarcaTodos(); }); });
    connect(btnLiberar, &QPushButton::clicked, this, [this] { lib::Protegido([&] { Libera(); }); });
    connect(KXDBGContrato, &QTableWidget::currentCellChanged, this, [this] { MostraItens(); });
    // Mirrors a check-box click into the matching entry. m_mostrando ignores the itemChanged
    // signals that rebuilding the table emits, and rows beyond the list are skipped.
    connect(KXDBGContrato, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_mostrando || item->column() != 0 || item->row() >= m_liberacao->Equipamentos.size())
            return;
        m_liberacao->Equipamentos[item->row()].Seleciona = item->checkState() == Qt::Checked;
    });
}

TManLiberacaoOSPreventiva::~TManLiberacaoOSPreventiva() = default;

void TManLiberacaoOSPreventiva::Processa()
{
    if (cbEmpresa->currentIndex() < 0) {
        cbEmpresa->setFocus();
        throw EKxError(QStringLiteral("-Empresa não selecionada !!!"));
    }
    // The reference date is the date part of the connection's DATETIME value.
    m_liberacao->Processa(TKxConnection::GetDefault()->DATETIME().date());
    MostraEquipamentos();
}

void TManLiberacaoOSPreventiva::MostraEquipamentos()
{
    m_mostrando = true;
    // Clearing to zero rows first drops every old item before the table is resized for the new
    // list.
    KXDBGContrato->setRowCount(0);
    const auto& lista = m_liberacao->Equipamentos;
    KXDBGContrato->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        auto* marca = new QTableWidgetItem();
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(lista.at(i).Seleciona ? Qt::Checked : Qt::Unchecked);
        KXDBGContrato->setItem(i, 0, marca);
        KXDBGContrato->setItem(i, 1, new QTableWidgetItem(lista.at(i).NumeroContrato));
        KXDBGContrato->setItem(i, 2, new QTableWidgetItem(lista.at(i).NomeCliente));
        KXDBGContrato->setItem(i, 3, new QTableWidgetItem(lista.at(i).Equipamento));
        KXDBGContrato->setItem(i, 4, new QTableWidgetItem(lista.at(i).DescricaoEquipamento));
    }
    m_mostrando = false;
    // Selecting the first row already triggers MostraItens through currentCellChanged; the
    // explicit call also clears the item grid when the list is empty.
    if (!lista.isEmpty())
        KXDBGContrato->setCurrentCell(0, 1);
    MostraItens();
}

void TManLiberacaoOSPreventiva::MostraItens()
{
    namespace lib = manliberacaoospreventiva;
    dbgPreventiva->setRowCount(0);
    const int linha = KXDBGContrato->currentRow();
    if (linha < 0 || linha >= m_liberacao->Equipamentos.size())
        return;
    // Items are fetched by the selected entry's equipment key and rebuilt on every row change.
    const auto itens = m_liberacao->ItensDe(m_liberacao->Equipamentos.at(linha).Equipamento);
    dbgPreventiva->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const auto& it = itens.at(i);
        const QString celulas[] = {it.Produto, it.DescricaoProduto, lib::Numero(it.QtdeParaTroca),
                                   lib::Numero(it.QtdeControleUsado), lib::Numero(it.QtdePreventiva),
                                   lib::Numero(it.QtdeProximaTroca)};
        for (int c = 0; c < 6; ++c)
            dbgPreventiva->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
}

void TManLiberacaoOSPreventiva::MarcaTodos()
{
    const bool marcar = btnMarcarTodos->text() == QLatin1String("&Marcar Todos");
    for (auto& e : m_liberacao->Equipamentos)
        e.Seleciona = marcar;
    btnMarcarTodos->setText(marcar ? QStringLiteral("&Desmarcar Todos") : QStringLiteral("&Marcar Todos"));
    MostraEquipamentos();
    KXDBGContrato->setFocus();
}

void TManLiberacaoOSPreventiva::Libera()
{
    if (cbEmpresa->currentIndex() < 0) {
        cbEmpresa->setFocus();
        throw EKxError(QStringLiteral("-Empresa não selecionada !!!"));
    }
    // Release works on the entries' current Seleciona flags; the table is rebuilt afterwards to
    // show the list's new state.
    m_liberacao->Libera();
    MostraEquipamentos();
}
