#include "prefcomaba.h"

#include "empresa.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "geradorrelatorio.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "runtimesession.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace prefcomaba {

bool Editando(TKxDataSource* ds)
{
    TKxClientDataSet* dataSet = ds ? ds->DataSet() : nullptr;
    return dataSet && dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

TKxField* Campo(TKxDataSource* ds, const QString& coluna)
{
    TKxClientDataSet* dataSet = ds ? ds->DataSet() : nullptr;
    return dataSet && dataSet->Active() ? dataSet->FindField(coluna) : nullptr;
}

const QString kAlertaMinimo =
    QStringLiteral("Alerta! A alteração deste campo é de sua TOTAL responsabilidade!! \r\n"
                   "Lei 9.430/96 Art.68: “É vedada a utilização de DARF para o pagamento de tributos com valor "
                   "inferior a R$10\" \r\n"
                   "Deseja continuar?");

const QString kAlertaAcumuloIr =
    QStringLiteral("Alerta! A alteração deste campo é de sua TOTAL responsabilidade!! \r\n"
                   "\r\n"
                   "Lei 9.430/96 Art.68 inciso 1: “§ 1º O imposto ou contribuição \r\n"
                   " administrado pela Secretaria da Receita Federal, arrecadado  \r\n"
                   " sob um determinado código de receita, que, no período de     \r\n"
                   " apuração, resultar inferior a R$ 10,00 (dez reais), deverá ser\r\n"
                   " adicionado ao imposto ou contribuição de mesmo código,        \r\n"
                   " correspondente aos períodos subseqüentes, até que o total seja\r\n"
                   " igual ou superior a R$ 10,00 (dez reais), quando, então, será \r\n"
                   " pago ou recolhido no prazo estabelecido na legislação para    \r\n"
                   " este último período de apuração. \" \r\n"
                   "\r\n"
                   "Deseja continuar?");

const QString kAlertaAcumuloPcc =
    QStringLiteral("Alerta! A alteração deste campo é de sua TOTAL responsabilidade, Log será armazenado!! \r\n"
                   "\r\n"
                   "Lei 10.833/03 Art.31 inciso 4: “§ 4º Ocorrendo mais de um  \r\n"
                   " pagamento no mesmo mês à mesma pessoa jurídica, deverá ser \r\n"
                   " efetuada a soma de todos os valores pagos no mês para efeito\r\n"
                   " de cálculo do limite de retenção previsto no § 3º, compensando-se\r\n"
                   " o valor retido anteriormente.\"\r\n"
                   "\r\n"
                   "Deseja continuar?");

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

}  // namespace prefcomaba

// --- the page base

TAbaPrefComercial::TAbaPrefComercial(QWidget* parent, TKxDataSource* ds, const char* nome)
    : QWidget(parent)
    , m_ds(ds)
{
    setObjectName(QString::fromLatin1(nome));
    m_grade = new QGridLayout(this);
    m_grade->setContentsMargins(8, 8, 8, 8);
    m_grade->setVerticalSpacing(8);
}

QWidget* TAbaPrefComercial::Controle(const QString& coluna) const
{
    return findChild<QWidget*>(coluna.toUpper());
}

QGroupBox* TAbaPrefComercial::Grupo(const QString& titulo, int linha, int coluna, int colunas)
{
    auto* grupo = new QGroupBox(titulo, this);
    auto* layout = new QVBoxLayout(grupo);
    layout->setContentsMargins(10, titulo.isEmpty() ? 10 : 24, 10, 10);
    layout->setSpacing(18);
    m_grade->addWidget(grupo, linha, coluna, 1, colunas, Qt::AlignTop);
    return grupo;
}

TLabelDbCheckBox* TAbaPrefComercial::Marca(QGroupBox* grupo, const char* coluna, const QString& caption)
{
    auto* c = new TLabelDbCheckBox(grupo);
    c->setObjectName(QString::fromLatin1(coluna).toUpper());
    c->setText(caption);
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetDataSource(m_ds);
    c->SetDataField(QString::fromLatin1(coluna));
    grupo->layout()->addWidget(c);
    return c;
}

TLabelDBEdit* TAbaPrefComercial::Campo(QGroupBox* grupo, const char* coluna, const QString& caption)
{
    auto* e = new TLabelDBEdit(grupo);
    e->setObjectName(QString::fromLatin1(coluna).toUpper());
    e->SetCaption(caption);
    e->SetDataSource(m_ds);
    e->SetDataField(QString::fromLatin1(coluna));
    grupo->layout()->addWidget(e);
    return e;
}

TLabelDBComboBox* TAbaPrefComercial::Opcoes(QGroupBox* grupo, const char* coluna, const QString& caption,
                                            const QStringList& chaves, const QStringList& textos)
{
    auto* c = new TLabelDBComboBox(grupo);
    c->setObjectName(QString::fromLatin1(coluna).toUpper());
    c->SetCaption(caption);
    c->SetItems(textos);
    c->SetItemsKey(chaves);
    c->SetDataSource(m_ds);
    c->SetDataField(QString::fromLatin1(coluna));
    grupo->layout()->addWidget(c);
    return c;
}

TKxLocateCode* TAbaPrefComercial::Busca(QGroupBox* grupo, const char* coluna, const QString& caption,
                                        const char* tabela, const char* chave, const char* descricao,
                                        const QString& filtro)
{
    auto* l = new TKxLocateCode(grupo);
    l->setObjectName(QString::fromLatin1(coluna).toUpper());
    l->SetCaption(caption);
    l->LocateTable = QString::fromLatin1(tabela);
    l->SetLocateKeyField(QString::fromLatin1(chave));
    l->SetLocateSearchFields(QString::fromLatin1(descricao));
    if (!filtro.isEmpty())
        l->SetLocateWhere(filtro);
    l->SetDataSource(m_ds);
    l->SetDataField(QString::fromLatin1(coluna));
    grupo->layout()->addWidget(l);
    return l;
}

void TAbaPrefComercial::DiasNaoNegativos(TLabelDBEdit* edit)
{
    const QString coluna = edit->objectName();
    edit->OnExit = [this, coluna](QWidget*) {
        TKxField* field = prefcomaba::Campo(m_ds, coluna);
        if (prefcomaba::Editando(m_ds) && field && !field->IsNull() && field->AsInteger() < 0)
            throw EKxAbort();
    };
}

// --- taxes

TAbaPrefImpostos::TAbaPrefImpostos(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsImpostos")
{
    QGroupBox* ipi = Grupo(QStringLiteral("Calcular IPI sobre..."), 0, 0);
    Marca(ipi, "CalcIPI_Enc_Financ", QStringLiteral("Encargo Financeiro"));
    QGroupBox* soltos = Grupo(QString(), 0, 1);
    Opcoes(soltos, "RateioDespesas", QStringLiteral("Forma de rateio de despesas"),
           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
           {QStringLiteral("1 - Peso"), QStringLiteral("2 - Quantidade"), QStringLiteral("3 - Valor")});
    Marca(soltos, "UsaCest", QStringLiteral("Usa CEST"));
    QGroupBox* custo = Grupo(QStringLiteral("Cálculo de Custo"), 1, 0);
    Marca(custo, "CustoDeduzIcms", QStringLiteral("Deduzir ICMS"));
    Marca(custo, "DeduzIcmsHouverSt", QStringLiteral("Deduzir ICMS mesmo se houver ST."));
    Marca(custo, "DEDUZPISCOFINSCUSTO", QStringLiteral("Deduzir Pis/Cofins"));
    Marca(custo, "IpiNoCusto", QStringLiteral("IPI no Custo"));
    QGroupBox* online = Grupo(QStringLiteral("Cálculo on-line"), 1, 1);
    Marca(online, "CalculoOnLinePedidoNota", QStringLiteral("Cálculo on-line de Pedidos/Notas"));
    QGroupBox* complIpi = Grupo(QStringLiteral("Apropriação Padrão para Complemento de IPI"), 2, 0);
    Busca(complIpi, "FK_ApropFinanCompIPI", QStringLiteral("Código"), "FINAPROPFINAN", "PK_APROPFINAN", "APELIDO");
    QGroupBox* ctrc = Grupo(QStringLiteral("Apropriação Padrão para Conhecimento de Transporte"), 2, 1);
    Busca(ctrc, "FK_ApropCTRC", QStringLiteral("Código"), "FINAPROPFINAN", "PK_APROPFINAN", "APELIDO");
    QGroupBox* partilha = Grupo(QStringLiteral("Partilha ICMS"), 3, 0);
    Campo(partilha, "PercPartilha", QStringLiteral("% Partilha"));
    m_grade->setRowStretch(4, 1);
}

// --- commissions

TAbaPrefComissoes::TAbaPrefComissoes(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsComissoes")
{
    QGroupBox* base = Grupo(QStringLiteral("Deduzir da base"), 0, 0, 1);
    Marca(base, "DeduzComISS", QStringLiteral("ISS"));
    Marca(base, "DeduzComIR", QStringLiteral("IR"));
    Marca(base, "DeduzComEncFinan", QStringLiteral("Encargo Financeiro"));
    Marca(base, "DeduzComICMS", QStringLiteral("ICMS"));
    Marca(base, "DeduzComINSS", QStringLiteral("INSS"));
    Marca(base, "DeduzComPIS", QStringLiteral("PIS Retido"));
    Marca(base, "DeduzComCOFINS", QStringLiteral("COFINS Retido"));
    ckbPisFaturamento = Marca(base, "DeduzComPISFaturamento", QStringLiteral("PIS S/Faturamento"));
    Marca(base, "DeduzComCOFINSFaturamento", QStringLiteral("COFINS S/Faturamento"));
    Marca(base, "SUBSTTRIB", QStringLiteral("Subst. Tributária"));
    Marca(base, "DeduzPrecoRevenda", QStringLiteral("Preço Revenda"));
    Marca(base, "DeduzComIPI", QStringLiteral("IPI"));
    Marca(base, "DeduzComDifal", QStringLiteral("Difal"));
    Marca(base, "DeduzComFundoPobreza", QStringLiteral("Fundo Pobreza"));

    QGroupBox* soltos = Grupo(QString(), 0, 1);
    edtAlqPisFaturamento = Campo(soltos, "AlqDeduzPISFaturamento", QStringLiteral("Alq.PIS S/Faturamento"));
    Campo(soltos, "AlqDeduzCOFINSFaturamento", QStringLiteral("Alq.Cofins S/Faturamento"));
    lcApropriacao = Busca(soltos, "FK_ApropFinan_CPag", QStringLiteral("Apropriação"), "FINAPROPFINAN",
                          "PK_APROPFINAN", "APELIDO");
    lcCentroCusto =
        Busca(soltos, "FK_CENTROCUSTO", QStringLiteral("Centro de Custo"), "CONCENTROCUSTO", "PK_CENTROCUSTO", "CODIGO");
    // Only the cost centres of the chosen appropriation in the session's company;
    // both keys are integers read from the record and the session.
    lcCentroCusto->BeforeSearch = [this](QObject*) {
        TKxField* apropriacao = prefcomaba::Campo(m_ds, QStringLiteral("FK_APROPFINAN_CPAG"));
        const qint64 chaveApropriacao = apropriacao && !apropriacao->IsNull() ? apropriacao->AsLargeInt() : 0;
        lcCentroCusto->SetLocateWhere(
            QStringLiteral("PK_CENTROCUSTO in(SELECT CC.PK_CENTROCUSTO FROM FINAPROPFINANCCUSTO APROP INNER JOIN "
                           "CONCENTROCUSTO CC ON (APROP.FK_CENTROCUSTO = CC.PK_CENTROCUSTO) WHERE CC.FK_EMPRESAS = ") +
            QString::number(prefcomaba::EmpresaDaSessao()) + QStringLiteral(" AND APROP.FK_APROPFINAN = ") +
            QString::number(chaveApropriacao) + QLatin1Char(')'));
    };
    Marca(soltos, "GeraComissaoAuto", QStringLiteral("Gera Comissão quando a NF-e/NFS-e for AUTORIZADA"));

    QGroupBox* prioridade = Grupo(QStringLiteral(" Prioridade no percentual "), 1, 0, 2);
    grdPrioridades = new QTableWidget(0, 2, prioridade);
    grdPrioridades->setObjectName(QStringLiteral("grdPrioridades"));
    grdPrioridades->setHorizontalHeaderLabels({QStringLiteral("Ordem"), QStringLiteral("Descrição")});
    grdPrioridades->horizontalHeader()->setStretchLastSection(true);
    grdPrioridades->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrioridades->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrioridades->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPrioridades->setMinimumHeight(180);
    prioridade->layout()->addWidget(grdPrioridades);
    auto* botoes = new QHBoxLayout;
    btnSobe = new QPushButton(QStringLiteral("Mover para cima"), prioridade);
    btnSobe->setObjectName(QStringLiteral("btnSobe"));
    btnDesce = new QPushButton(QStringLiteral("Mover para baixo"), prioridade);
    btnDesce->setObjectName(QStringLiteral("btnDesce"));
    botoes->addWidget(btnSobe);
    botoes->addWidget(btnDesce);
    botoes->addStretch(1);
    static_cast<QVBoxLayout*>(prioridade->layout())->addLayout(botoes);
    connect(btnSobe, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(btnDesce, &QPushButton::clicked, this, [this] { Move(1); });
    connect(grdPrioridades, &QTableWidget::cellClicked, this, [this] { AtualizaBotoes(); });

    connect(ckbPisFaturamento, &QCheckBox::toggled, this, [this](bool marcado) {
        edtAlqPisFaturamento->setVisible(marcado);
    });
    connect(ckbPisFaturamento, &QCheckBox::clicked, this, [this] { AplicaPisFaturamento(true); });
    m_grade->setRowStretch(2, 1);
    AtualizaBotoes();
}

void TAbaPrefComissoes::AplicaPisFaturamento(bool clicado)
{
    const bool marcado = ckbPisFaturamento->isChecked();
    edtAlqPisFaturamento->setVisible(marcado);
    if (!clicado || marcado || !prefcomaba::Editando(m_ds))
        return;
    if (TKxField* aliquota = prefcomaba::Campo(m_ds, QStringLiteral("ALQDEDUZPISFATURAMENTO")))
        aliquota->SetAsString(QStringLiteral("0"));
}

void TAbaPrefComissoes::Limpa()
{
    m_prioridades.clear();
    MostraPrioridades();
}

void TAbaPrefComissoes::MontaPrioridades(TKxConnection* connection, int chavePreferencia)
{
    m_prioridades.clear();
    QSet<int> presentes;
    connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbStatement salvas(connection->Database(), transaction);
            salvas.Prepare(QStringLiteral(
                "SELECT P.FK_COMISSAOPRIOR, P.ORDEM, C.DESCRICAO FROM FATPREFERENCIAPRIORCOMISSAO P "
                "INNER JOIN FATCOMISSAOPRIOR C ON C.PK_COMISSAOPRIOR = P.FK_COMISSAOPRIOR "
                "WHERE P.FK_PREFERENCIA = ? ORDER BY P.ORDEM, P.PK_PREFERENCIAPRIORCOMISSAO"));
            salvas.SetParam(0, chavePreferencia);
            salvas.Execute();
            // The stored positions only give the order: the list is numbered again from 1.
            while (salvas.Fetch()) {
                const int regra = salvas.Value(0).toInt();
                if (presentes.contains(regra))
                    continue;
                presentes.insert(regra);
                m_prioridades.append({regra, salvas.Value(2).toString(), int(m_prioridades.size()) + 1});
            }
            TFbStatement todas(connection->Database(), transaction);
            todas.Prepare(QStringLiteral("SELECT PK_ComissaoPrior, Descricao FROM FatComissaoPrior ORDER BY PK_ComissaoPrior"));
            todas.Execute();
            while (todas.Fetch()) {
                const int regra = todas.Value(0).toInt();
                if (presentes.contains(regra))
                    continue;
                presentes.insert(regra);
                m_prioridades.append({regra, todas.Value(1).toString(), int(m_prioridades.size()) + 1});
            }
        },
        true);
    MostraPrioridades();
    SetLinhaAtual(0);
}

void TAbaPrefComissoes::GravaPrioridades(TKxConnection* connection, int chavePreferencia) const
{
    TFbTransaction* transaction = connection->ActiveTransaction();
    if (!transaction)
        throw EKxError(QStringLiteral("A ordem das comissões é gravada dentro da gravação das preferências."));
    TFbStatement apaga(connection->Database(), *transaction);
    apaga.Prepare(QStringLiteral("DELETE FROM FatPreferenciaPriorComissao WHERE FK_Preferencia = ?"));
    apaga.SetParam(0, chavePreferencia);
    apaga.Execute();
    if (m_prioridades.isEmpty())
        return;
    const QVector<qint64> chaves =
        connection->NextIDs(QStringLiteral("FATPREFERENCIAPRIORCOMISSAO"), int(m_prioridades.size()), true);
    QVector<TPrioridade> ordenadas = m_prioridades;
    std::stable_sort(ordenadas.begin(), ordenadas.end(),
                     [](const TPrioridade& a, const TPrioridade& b) { return a.Ordem < b.Ordem; });
    TFbStatement insere(connection->Database(), *transaction);
    insere.Prepare(QStringLiteral("INSERT INTO FatPreferenciaPriorComissao "
                                  "(PK_PreferenciaPriorComissao,FK_preferencia,FK_ComissaoPrior,Ordem) "
                                  "VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < ordenadas.size(); ++i) {
        insere.SetParam(0, chaves.at(i));
        insere.SetParam(1, chavePreferencia);
        insere.SetParam(2, ordenadas.at(i).PkPrior);
        insere.SetParam(3, ordenadas.at(i).Ordem);
        insere.Execute();
    }
}

void TAbaPrefComissoes::MostraPrioridades()
{
    std::stable_sort(m_prioridades.begin(), m_prioridades.end(),
                     [](const TPrioridade& a, const TPrioridade& b) { return a.Ordem < b.Ordem; });
    grdPrioridades->setRowCount(int(m_prioridades.size()));
    for (int i = 0; i < m_prioridades.size(); ++i) {
        grdPrioridades->setItem(i, 0, new QTableWidgetItem(QString::number(m_prioridades.at(i).Ordem)));
        grdPrioridades->setItem(i, 1, new QTableWidgetItem(m_prioridades.at(i).Descricao));
    }
}

int TAbaPrefComissoes::LinhaAtual() const
{
    return grdPrioridades->currentRow();
}

void TAbaPrefComissoes::SetLinhaAtual(int linha)
{
    if (linha >= 0 && linha < grdPrioridades->rowCount())
        grdPrioridades->setCurrentCell(linha, 1);
    AtualizaBotoes();
}

void TAbaPrefComissoes::Move(int passo)
{
    const int linha = LinhaAtual();
    if (linha < 0 || linha >= m_prioridades.size())
        return;
    const int p = m_prioridades.at(linha).Ordem;
    if (p + passo < 1 || (passo > 0 && p >= 6))
        return;
    m_prioridades[linha].Ordem = 999;
    for (TPrioridade& outra : m_prioridades)
        if (outra.Ordem == p + passo)
            outra.Ordem = p;
    m_prioridades[linha].Ordem = p + passo;
    MostraPrioridades();
    // The moved rule stays the current row.
    SetLinhaAtual(linha + passo);
}

void TAbaPrefComissoes::AtualizaBotoes()
{
    const int linha = LinhaAtual();
    const int posicao = linha >= 0 && linha < m_prioridades.size() ? m_prioridades.at(linha).Ordem : 0;
    btnSobe->setEnabled(posicao > 1);
    // The commission calculation reads the first six positions only.
    btnDesce->setEnabled(posicao > 0 && posicao < 6);
}

// --- finance

TAbaPrefFinanceiro::TAbaPrefFinanceiro(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsFinanceiro")
{
    QGroupBox* provisao = Grupo(QStringLiteral("Gerar provisão no financeiro para..."), 0, 0);
    Marca(provisao, "GerarProvFinancPedVenda", QStringLiteral("Pedidos de venda"));
    QGroupBox* data = Grupo(QStringLiteral("Data base para geração das Parcelas Nota de Compra"), 0, 1);
    Marca(data, "considerarVenctoAPartirEmissao", QStringLiteral("Considerar data vencimento a partir data emissão"));
    QGroupBox* soltos = Grupo(QString(), 1, 0);
    Marca(soltos, "utilizarLimiteCredito", QStringLiteral("Utilizar Limite de Crédito Único"));
    Marca(soltos, "UtilizarLimiteCreditoEmpresa", QStringLiteral("Utilizar Limite de Crédito por empresa"));
    Campo(soltos, "FatorCompetencia", QStringLiteral("Fator Competencia"));
    Marca(soltos, "IgnorarImpressaoCheques", QStringLiteral("Ignorar impressão de Cheques"));
    Marca(soltos, "CRECPerdaObrigObservacao", QStringLiteral("Recebimento sem Movto CC obrigatório Observação"));
    Marca(soltos, "ChqTerceiroSimplesCadastro", QStringLiteral("Cheque de Terceiros = Simples cadastro"));
    Marca(soltos, "VlrRecMaiorCriaAdto", QStringLiteral("Valor recebido A MAIOR criar Adiantamento ao cliente"));

    QGroupBox* deducao = Grupo(QStringLiteral("Dedução de Impostos"), 1, 1);
    Opcoes(deducao, "DeducaoImposto", QString(), {QStringLiteral("0"), QStringLiteral("1")},
           {QStringLiteral("Deduzir apenas na 1º Parcela"), QStringLiteral("Ratear em todas as Parcelas")});
    // Below ten reais a tax is not paid on its own: lowering the minimum is the user's own risk.
    for (const char* coluna : {"ValorMinimoIR", "ValorMinimoPCC"}) {
        TLabelDBEdit* minimo = Campo(deducao, coluna, QString::fromLatin1(coluna) == QLatin1String("ValorMinimoIR")
                                                          ? QStringLiteral("Valor mínimo para IRRF")
                                                          : QStringLiteral("Valor mínimo para PCC"));
        const QString nome = minimo->objectName();
        minimo->OnExit = [this, nome](QWidget*) {
            if (!prefcomaba::Editando(m_ds))
                return;
            if (Pergunta(prefcomaba::kAlertaMinimo) == IDNO)
                if (TKxField* field = prefcomaba::Campo(m_ds, nome))
                    field->SetAsString(QStringLiteral("10"));
        };
        const bool ir = QString::fromLatin1(coluna) == QLatin1String("ValorMinimoIR");
        TLabelDbCheckBox* dispensa =
            Marca(deducao, ir ? "DispensarAcumIR" : "DispensarAcumPCC",
                  ir ? QStringLiteral("Dispensar rotina de acúmulo de IRRF")
                     : QStringLiteral("Dispensar rotina de acúmulo de PCC"));
        connect(dispensa, &QCheckBox::clicked, this, [this, dispensa, ir](bool marcado) {
            if (!marcado || !prefcomaba::Editando(m_ds))
                return;
            if (Pergunta(ir ? prefcomaba::kAlertaAcumuloIr : prefcomaba::kAlertaAcumuloPcc) != IDNO)
                return;
            dispensa->setChecked(false);
            if (TKxField* field = prefcomaba::Campo(m_ds, dispensa->objectName()))
                field->SetAsString(QStringLiteral("0"));
        });
    }
    QGroupBox* cond = Grupo(QStringLiteral("Cond. Pgto Customizavel"), 2, 0);
    Campo(cond, "ToleranciaCondCustom", QStringLiteral("Tolerancia do Rateio"));
    QGroupBox* adto = Grupo(QStringLiteral("Data de recebimento x Data adiantamento"), 2, 1);
    Marca(adto, "PermitirDataAdtoRetroativa", QStringLiteral("Permitir Data de Adiantamento retroativa"));
    m_grade->setRowStretch(3, 1);
}

// --- purchasing

TAbaPrefCompras::TAbaPrefCompras(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsCompras")
{
    QGroupBox* dias = Grupo(QStringLiteral("Dias"), 0, 0);
    DiasNaoNegativos(Campo(dias, "QtdDiasValidadePedCompra",
                           QStringLiteral("Quantidade de dias para validade do pedido de compra")));
    DiasNaoNegativos(Campo(dias, "DIASTOLERANCIAFISICOFISCAL", QStringLiteral("Tolerância Recebimento Físico e Fiscal")));
    QGroupBox* prazos = Grupo(QStringLiteral("Prazos"), 0, 1);
    Marca(prazos, "PRAZOENTREGAITEMENT", QStringLiteral("Informar prazo de entrega dos itens pedido de Entrada"));
    Marca(prazos, "GeraProgExcedenteNadata", QStringLiteral("Gera progamação excedente na data de recebimento"));
    Marca(prazos, "BloqRecFiscalDataAtual",
          QStringLiteral("Bloq. Rec. Fiscal se vencimento de titulo for inferior a data Atual"));
    QGroupBox* finalidade = Grupo(QStringLiteral("Finalidade Padrão da Nota"), 1, 0);
    Busca(finalidade, "FK_OPERNOTAENTRADA", QString(), "FATOPERNOTA", "PK_OPERNOTA", "DESCRICAO",
          QStringLiteral("Sentido = 'E'"));
    QGroupBox* nota = Grupo(QStringLiteral("Nota Fiscal"), 1, 1);
    Busca(nota, "FK_SERIENOTA", QStringLiteral("Série da Nota Fiscal de Entrada"), "FATSERIENOTA", "PK_SERIENOTA",
          "DESCRICAO");
    QGroupBox* outros = Grupo(QStringLiteral("Outros"), 2, 0);
    Marca(outros, "EDITARDESCPRODENT", QStringLiteral("Editar a descrição do produto no pedido de Entrada"));
    Marca(outros, "FinalizarPedCompraAberto", QStringLiteral("Permitir finalizar Pedidos de entrada em aberto"));
    Marca(outros, "PesqDescricaoImportXML", QStringLiteral("Pesquisar pela descrição do Produto na Importação XML"));
    Marca(outros, "AtualizaTbPrecoCusto", QStringLiteral("Atualiza Tab. Preço na Entrada do Preço Médio"));
    QGroupBox* conhecimento = Grupo(QStringLiteral("Conhecimento de Transporte"), 2, 1);
    Opcoes(conhecimento, "TipoRateioConhecimentoTransp", QStringLiteral("Tipo de Rateio para Custo"),
           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
           {QStringLiteral("Não Compõe"), QStringLiteral("Quantidade"), QStringLiteral("Peso"), QStringLiteral("Valor")});
    m_grade->setRowStretch(3, 1);
}

// --- sales

TAbaPrefVendas::TAbaPrefVendas(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsVendas")
{
    QGroupBox* preco = Grupo(QStringLiteral("Preço unitário"), 0, 0);
    Marca(preco, "BLOQUEARPRECOUNITARIOPEDVENDA", QStringLiteral("Bloquear alteração do preço unitário no pedido de venda"));
    Marca(preco, "BloquearVlrMaxDescontoTabPreco", QStringLiteral("Bloquear valor máximo de desconto pela tabela de preço"));
    Marca(preco, "bloquearDescontoPedidoNota", QStringLiteral("Bloquear o campo de desconto no pedido / Nota venda"));
    Marca(preco, "VerificaPrecoMaxTabela", QStringLiteral("Verifica valor máximo da Tabela de Preço"));
    Marca(preco, "VerificaPrecoMinTabela", QStringLiteral("Verifica valor mínimo da Tabela de Preço"));
    Marca(preco, "RecalculaValorUnitario", QStringLiteral("Recalcula Valor Unitário"));
    QGroupBox* dias = Grupo(QStringLiteral("Dias"), 0, 1);
    DiasNaoNegativos(Campo(dias, "DiasDefaultValidOrcam",
                           QStringLiteral("Quantidade de dias padrão para a validação do orçamento.")));
    DiasNaoNegativos(Campo(dias, "QtdDiasValidadePedVenda",
                           QStringLiteral("Quantidade de dias para validade do pedido de venda")));
    DiasNaoNegativos(Campo(dias, "DiasEntrega", QStringLiteral("Quantidade de Dias padrão para Entrega")));
    QGroupBox* assistencia = Grupo(QStringLiteral("Assistência Técnica"), 0, 2);
    Marca(assistencia, "ChamTecArvItem", QStringLiteral("Utilizar Árvore no Item do Chamado Técnico"));
    QGroupBox* pedido = Grupo(QStringLiteral("Pedido de Venda"), 1, 0);
    Marca(pedido, "FinalizarPedidoAberto", QStringLiteral("Permite Finalizar Pedido [Em Aberto]"));
    Marca(pedido, "SempreRenumerarPedido", QStringLiteral("Sempre Renumerar Número"));
    Marca(pedido, "CriarOPnaLiberacaoPV", QStringLiteral("Criar Ordem de Produção na Liberação"));
    Campo(pedido, "QTDITENSNOTA", QStringLiteral("Qtde p/ Atender"));
    Marca(pedido, "GerarUmaNFcadaCustom", QStringLiteral("Gerar uma NF para cada Parc. Customizável"));
    Marca(pedido, "ComissaoFaixaCusto", QStringLiteral("Comissão por Faixa de Custo"));
    QGroupBox* condicao = Grupo(QStringLiteral("Condição de Pagamento"), 1, 1);
    Marca(condicao, "BloquearCondicaoPagamento", QStringLiteral("Bloquear acesso ao campo em Orçamento/Pedido/Nota Fiscal"));
    QGroupBox* crm = Grupo(QStringLiteral("CRM"), 1, 2);
    Marca(crm, "OPORTGERARPV", QStringLiteral("Oportunidade gerar Pedido de Venda"));
    QGroupBox* reserva = Grupo(QStringLiteral("Reserva de Produto pelo Pedido"), 2, 0);
    Opcoes(reserva, "ReservaProduto", QString(), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
           {QStringLiteral("Não Reserva"), QStringLiteral("Reserva Arvore"), QStringLiteral("Reserva")});
    Busca(reserva, "fk_finalidadeRM", QStringLiteral("Finalidade"), "RMFINALIDADE", "PK_RMFINALIDADE", "DESCRICAO");
    Busca(reserva, "FK_CENTROCUSTORM", QStringLiteral("Centro de Custo"), "CONCENTROCUSTO", "PK_CENTROCUSTO", "CODIGO",
          QStringLiteral("ativo = '1'"));
    Marca(reserva, "GeraRmPorQtde", QStringLiteral("Gera uma RM para cada Quantidade do Item do Pedido (Árvore)"));
    Marca(reserva, "GeraRmTodaArvore", QStringLiteral("Gera uma RM com as arvores de todos os itens"));
    Marca(reserva, "GeraRmItemSemSaldo", QStringLiteral("Gera RM de itens Sem Saldo"));
    QGroupBox* nota = Grupo(QStringLiteral("Nota Fiscal"), 2, 1);
    Busca(nota, "FK_SERIENOTASAIDA", QStringLiteral("Série da Nota Fiscal de Saída"), "FATSERIENOTA", "PK_SERIENOTA",
          "DESCRICAO");
    Marca(nota, "HABILITANOSSONUMERO", QStringLiteral("Habilita campo Nosso Número de Pedido"));
    Busca(nota, "FK_OPERNOTASAIDA", QStringLiteral("Operação da Nota Padrão"), "FATOPERNOTA", "PK_OPERNOTA", "DESCRICAO",
          QStringLiteral("Sentido = 'S'"));
    Marca(nota, "RecalculaUnitCopiaNF", QStringLiteral("Recalcular Vlr. Unit. na Cópia da NF"));
    QGroupBox* item = Grupo(QStringLiteral("Detalhes do Item"), 2, 2);
    Marca(item, "AvisaItemRepPedVenda", QStringLiteral("Enviar aviso de item repetido no Pedido/Nota de Venda"));
    Marca(item, "PermitirAlterarMedidas", QStringLiteral("Permitir alterar medidas do item"));
    Marca(item, "HabilitarAdicConjunto", QStringLiteral("Habilitar botão \"Adicionar conjunto\""));
    Marca(item, "EditarDescrProdPedidoNota", QStringLiteral("Editar a descrição do produto no pedido de Saída"));
    Marca(item, "PRAZOENTREGAITEM", QStringLiteral("Informar prazo de entrega dos itens pedido de Saída"));
    Marca(item, "HabilitarCampoLicenca", QStringLiteral("Habilitar campo Licença"));
    Marca(item, "ConsumidorFinalItemConsumo", QStringLiteral("Marca \"Item Consumo\" se for Consumidor Final."));
    m_grade->setRowStretch(3, 1);
}

// --- stock and production

TAbaPrefEstoque::TAbaPrefEstoque(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsEstoque")
{
    QGroupBox* estoque = Grupo(QStringLiteral("Estoque"), 0, 0);
    Marca(estoque, "ReqMatOperSaida", QStringLiteral("Utilizar apenas Operações de Saída na RM"));
    Busca(estoque, "Fk_OpFisicaTransfAuto", QStringLiteral("Op. Física de transferência"), "FATOPERFISICA",
          "PK_OPERFISICA", "DESCRICAO");
    QGroupBox* producao = Grupo(QStringLiteral("Produção"), 0, 1);
    Busca(producao, "Fk_OpFisicaEntrProducao", QStringLiteral("Op. Física Padrão Entrada Acabado"), "FATOPERFISICA",
          "PK_OPERFISICA", "DESCRICAO");
    Busca(producao, "Fk_OpFisicaSaidaProducao", QStringLiteral("Op. Física Padrão Saída dos Insumos"), "FATOPERFISICA",
          "PK_OPERFISICA", "DESCRICAO");
    Marca(producao, "UsarCustoMedioEntrAcabado", QStringLiteral("Usar Custo Médio na Entrada do Produto Acabado"));
    Busca(producao, "Fk_OpFisicaAtendRMprod", QStringLiteral("Op. Física Padrão Atendimento RM vinculada"),
          "FATOPERFISICA", "PK_OPERFISICA", "DESCRICAO");
    Marca(producao, "OPcarregaItens", QStringLiteral("Nova OP carrega Itens do cadastro"));
    Marca(producao, "OPcarregaEtapas", QStringLiteral("Nova OP carrega Etapas do Roteiro"));
    Marca(producao, "OpPermiteSubProduto", QStringLiteral("Permite inserir SubProduto"));
    Marca(producao, "CalcQtdePorMedidas", QStringLiteral("Calcula Quantidade Por Medidas"));
    QGroupBox* pesquisa = Grupo(QStringLiteral("Campos para pesquisa no Cadastro de Produtos"), 1, 0);
    Busca(pesquisa, "Fk_LocEstProd", QStringLiteral("Local de Estoque"), "FATLOCALESTOQUE", "PK_LOCALESTOQUE",
          "DESCRICAO");
    Busca(pesquisa, "Fk_TabPrecoProd", QStringLiteral("Tabela de Preço Padrão "), "FATTABPRECO", "PK_TABPRECO",
          "DESCRICAO");
    QGroupBox* laudos = Grupo(QStringLiteral("Laudos"), 1, 1);
    Marca(laudos, "MovEstoqueRapidoLaudo", QStringLiteral("Se informado o registo sempre baixar do Estoque "));
    Marca(laudos, "GerarPVaoLiberarLaudo", QStringLiteral("Gerar Pedido ao Liberar para Cobrança"));
    Marca(laudos, "UtilizaBaixaRegistro", QStringLiteral("Utiliza controle de estoque dos Registros"));
    Marca(laudos, "BloqueiaDtConstrucao", QStringLiteral("Bloqueia Data de construção do veículo"));
    Marca(laudos, "AutomatizaEnvioNFSe", QStringLiteral("Automatiza Envio NFSe"));
    m_grade->setRowStretch(2, 1);
}

// --- others

TAbaPrefOutros::TAbaPrefOutros(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsOutros")
{
    QGroupBox* cep = Grupo(QStringLiteral("CEP"), 0, 0);
    Marca(cep, "UtilizaCepOnLine", QStringLiteral("Utiliza CEP On Line"));
    QGroupBox* nota = Grupo(QStringLiteral("Nota Fiscal"), 1, 0);
    Busca(nota, "Fk_TabPreco", QStringLiteral("Tabela de Preço Padrão "), "FATTABPRECO", "PK_TABPRECO", "DESCRICAO");
    Busca(nota, "FK_CONDPAGTO", QStringLiteral("Condição de Pagamento"), "FATCONDPAGTO", "PK_CONDPAGTO", "DESCRICAO");
    QGroupBox* arredondamento = Grupo(QStringLiteral("Metodo de Arredondamento"), 2, 0);
    Opcoes(arredondamento, "Metodoarred", QStringLiteral("Definição"), {QStringLiteral("1"), QStringLiteral("2")},
           {QStringLiteral("1 - Arredonda para Cima.  Ex.: 1,555 = 1,56"),
            QStringLiteral("2 - Arredonda para Baixo. Ex.: 1,555 = 1,55")});
    QGroupBox* pdv = Grupo(QStringLiteral("PDV"), 0, 1, 1);
    Busca(pdv, "FK_CLIPDV", QStringLiteral("Código do cliente"), "ALLCLIFOR", "PK_CLIFOR", "NOME",
          QStringLiteral("(Cliente = '1') AND (SITUACAO = 'A')"));
    Busca(pdv, "FK_OPERNOTAPDV", QStringLiteral("Operação da NF"), "FATOPERNOTA", "PK_OPERNOTA", "DESCRICAO",
          QStringLiteral("Sentido = 'S'"));
    Campo(pdv, "MensagemPDV", QStringLiteral("Impressa nos cupons"));
    Campo(pdv, "SerialCert", QStringLiteral("Serial do Cert. Digital"));
    QGroupBox* prazos = Grupo(QStringLiteral("Prazos"), 1, 1);
    Marca(prazos, "ProgEntregaPermiteDataInferior", QStringLiteral("Permite data de programação inferior a data do Pedido"));
    QGroupBox* indice = Grupo(QStringLiteral("Índice Padrão"), 2, 1);
    Busca(indice, "FK_INDICE", QString(), "ALLINDICE", "PK_INDICE", "DESCRICAO");
    QGroupBox* transp = Grupo(QStringLiteral("Transportadora Padrão"), 3, 0);
    Busca(transp, "FK_TRANSP", QString(), "ALLCLIFOR", "PK_CLIFOR", "NOME", QStringLiteral("Transportadora = '1'"));
    Marca(transp, "TranspObrigatoria", QStringLiteral("Obrigatório Informar Transportadora"));
    QGroupBox* pbx = Grupo(QStringLiteral("Integração Fortics PBX"), 3, 1);
    Campo(pbx, "DiscadorLIS", QStringLiteral("URL Discador LIS PBX"));
    Campo(pbx, "chvLis", QStringLiteral("Chave"));
    Campo(pbx, "RamalUraLis", QStringLiteral("Ramal URA Cobrança"));
    QGroupBox* pesquisa = Grupo(QStringLiteral("Campo de pesquisa nos itens"), 4, 0);
    Opcoes(pesquisa, "TipoPesquisaItem", QStringLiteral("Tipo"),
           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
           {QStringLiteral("Código Específico do Cliente"), QStringLiteral("Código do Produto"),
            QStringLiteral("Número de série")});
    QGroupBox* smartzap = Grupo(QStringLiteral("Integração Fortics SmartZap"), 4, 1);
    Campo(smartzap, "SzUrl", QStringLiteral("Url API"));
    Campo(smartzap, "SzKey", QStringLiteral("API Key"));
    Campo(smartzap, "SzChannel", QStringLiteral("Channel Key"));
    Campo(smartzap, "SzAgent", QStringLiteral("Agent"));
    m_grade->setRowStretch(5, 1);
}

// --- validation

TAbaPrefValidacao::TAbaPrefValidacao(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsValidacao")
{
    QGroupBox* validacao = Grupo(QStringLiteral("Validação"), 0, 0);
    Marca(validacao, "CancNFSomenteMes", QStringLiteral("Cancelar nota fiscal somente dentro do mês corrente."));
    Marca(validacao, "LancDataRetroativa", QStringLiteral("Permitir lançamentos com data retroativa."));
    Marca(validacao, "PermiteCNPJCPFBranco", QStringLiteral("Permitir CPF/CNPJ em branco."));
    Marca(validacao, "TratarPjIsentoPf", QStringLiteral("Tratar PJ com IE = Isento como Pessoa Física"));
    QGroupBox* vendas = Grupo(QStringLiteral("Vendas"), 0, 1);
    Marca(vendas, "NRSERIEITEM", QStringLiteral("Obrigatório informar o número de série nos itens"));
    Marca(vendas, "PesoInfAutomatico", QStringLiteral("Não Informar Peso Automaticamente"));
    Marca(vendas, "VolumeInfAutomatico", QStringLiteral("Não Informar Volume Automaticamente"));
    Marca(vendas, "ExibirRegistroVendedor", QStringLiteral("Exibir somente registros do vendedor"));
    Marca(vendas, "InformarNumSerieDevol", QStringLiteral("Informar número de Série na Devolução"));
    Marca(vendas, "ClasFiscalPorEmpresa", QStringLiteral("Definir Classificação Fiscal por Empresa"));
    Marca(vendas, "BloqPedidoCliBloqueado", QStringLiteral("Bloquear Lanç. de Orç./Pedidos para Clientes Bloqueados"));
    Marca(vendas, "UTILIZARCODALTERNATIVONFE", QStringLiteral("Utilizar Cod. Alternativo no XML NFe"));
    QGroupBox* orcamento = Grupo(QStringLiteral("Gestão Orçamentária"), 1, 0);
    Marca(orcamento, "OrcValidarPedido", QStringLiteral("Validar no Pedido de Compra"))->setEnabled(false);
    Marca(orcamento, "OrcValidarNota", QStringLiteral("Validar na NF de Compra"))->setEnabled(false);
    Marca(orcamento, "OrcValidarTitulo", QStringLiteral("Validar no Títulos à Pagar"));
    Opcoes(orcamento, "OrcAcao", QStringLiteral("Ação"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
           {QStringLiteral("Apenas analítico"), QStringLiteral("Enviar alerta"), QStringLiteral("Bloquear")});
    QGroupBox* pagar = Grupo(QStringLiteral("Contas à Pagar"), 1, 1);
    Marca(pagar, "ValidarClienteCCusto", QStringLiteral("Validar Cliente duplicado no rateio por Centro Custo"));
    m_grade->setRowStretch(2, 1);
}

// --- printing

class TAbaPrefImpressao::TListas {
public:
    std::unique_ptr<TKxDataSet> Compras;
    std::unique_ptr<TKxDataSet> Vendas;
    std::unique_ptr<TKxDataSet> Matriciais;
    TKxDataSource FonteCompras;
    TKxDataSource FonteVendas;
    TKxDataSource FonteMatriciais;
};

TAbaPrefImpressao::TAbaPrefImpressao(QWidget* parent, TKxDataSource* ds)
    : TAbaPrefComercial(parent, ds, "tsImpressao")
    , m_listas(new TListas)
{
    const QStringList tipos{QStringLiteral("M"), QStringLiteral("L")};
    const QStringList textosTipos{QStringLiteral("Matricial"), QStringLiteral("Laser/Jato")};
    QGroupBox* cotacao = Grupo(QStringLiteral("Cotação de Compras"), 0, 0);
    Opcoes(cotacao, "LayoutImpressaoCotacao", QStringLiteral("Metodo "), {QStringLiteral("0"), QStringLiteral("1")},
           {QStringLiteral("Planilha Excel"), QStringLiteral("Arquivo PDF")});
    QGroupBox* venda = Grupo(QStringLiteral("Impressão do Pedido de Venda"), 1, 0);
    Opcoes(venda, "TipoImpressaoPedVenda", QStringLiteral("Tipo de Impressão"), tipos, textosTipos);
    ListaLayouts(venda, "LayoutLaseJatoPedVenda", QStringLiteral("Layout Laser / Jato "), &m_listas->FonteVendas, "ID",
                 "DESCRIP");
    ListaLayouts(venda, "LayoutMatricPedVenda", QStringLiteral("Layout Matricial "), &m_listas->FonteMatriciais,
                 "PK_LAYOUTSXML", "NOME");
    QGroupBox* compra = Grupo(QStringLiteral("Impressão do Pedido de Compra"), 1, 1);
    Opcoes(compra, "TipoImpressaoPedCompra", QStringLiteral("Tipo de Impressão"), tipos, textosTipos);
    ListaLayouts(compra, "LayoutLaseJatoPedComp", QStringLiteral("Layout Laser / Jato "), &m_listas->FonteCompras, "ID",
                 "DESCRIP");
    ListaLayouts(compra, "LayoutMatricPedComp", QStringLiteral("Layout Matricial "), &m_listas->FonteMatriciais,
                 "PK_LAYOUTSXML", "NOME");
    QGroupBox* orcamento = Grupo(QStringLiteral("Impressão de Orçamento"), 2, 0);
    Opcoes(orcamento, "TIPOIMPRESSAOORCAMENTO", QStringLiteral("Tipo de Impressão"), tipos, textosTipos);
    ListaLayouts(orcamento, "LAYOUTMATRICORCAMENTO", QStringLiteral("Layout Matricial "), &m_listas->FonteMatriciais,
                 "PK_LAYOUTSXML", "NOME");
    ListaLayouts(orcamento, "LAYOUTLASEJATOORCAMENTO", QStringLiteral("Layout Laser / Jato "), &m_listas->FonteVendas,
                 "ID", "DESCRIP");
    QGroupBox* rps = Grupo(QStringLiteral("Emissão/Envio RPS"), 2, 1);
    edtLayoutRps = Campo(rps, "LayoutRPS", QString());
    auto* botoes = new QHBoxLayout;
    btnLayoutRps = new QPushButton(QStringLiteral("..."), rps);
    btnLayoutRps->setObjectName(QStringLiteral("btnLayoutRps"));
    btnEditarRps = new QPushButton(QStringLiteral("Editar"), rps);
    btnEditarRps->setObjectName(QStringLiteral("btnEditarRps"));
    botoes->addWidget(btnLayoutRps);
    botoes->addWidget(btnEditarRps);
    botoes->addStretch(1);
    static_cast<QVBoxLayout*>(rps->layout())->addLayout(botoes);
    Marca(rps, "EnviarRPSComBoleto", QStringLiteral("Enviar RPS por e-mail junto com boleto"));
    Marca(rps, "EnviarLinkComBoleto", QStringLiteral("Enviar LINK Prefeitura por e-mail junto com boleto"));
    QGroupBox* soltos = Grupo(QString(), 3, 0);
    Marca(soltos, "AnexarBoletosJuntoDanfe", QStringLiteral("Anexar boletos junto com XML/Danfe"));
    m_grade->setRowStretch(4, 1);

    connect(btnLayoutRps, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            EscolheLayoutRps();
        });
    });
    connect(btnEditarRps, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            EditaLayoutRps();
        });
    });
}

TAbaPrefImpressao::~TAbaPrefImpressao()
{
    delete m_listas;
}

TLabelDBLookupCmb* TAbaPrefImpressao::ListaLayouts(QGroupBox* grupo, const char* coluna, const QString& caption,
                                                   TKxDataSource* lista, const char* chave, const char* texto)
{
    auto* c = new TLabelDBLookupCmb(grupo);
    c->setObjectName(QString::fromLatin1(coluna).toUpper());
    c->SetCaption(caption);
    c->KeyField = QString::fromLatin1(chave);
    c->ListField = QString::fromLatin1(texto);
    c->SetListSource(lista);
    c->SetDataSource(m_ds);
    c->SetDataField(QString::fromLatin1(coluna));
    grupo->layout()->addWidget(c);
    return c;
}

void TAbaPrefImpressao::CarregaListas()
{
    // The stored reports of the first group whose name holds the text.
    auto relatorios = [](const QStringList& nomes) -> std::unique_ptr<TKxDataSet> {
        for (const QString& nome : nomes) {
            std::unique_ptr<TKxDataSet> grupos(TKxDataSet::CreateQuery(
                QStringLiteral("SELECT PK_GRP FROM GRGRP WHERE UPPER(DESCRIP) LIKE '%' || :NOME || '%' ORDER BY PK_GRP")));
            grupos->SetParamByName(QStringLiteral("NOME"), nome);
            grupos->Open();
            if (!grupos->IsEmpty())
                return TGeradorRelatorio::GroupQueries(grupos->Fields(0)->AsString());
        }
        return nullptr;
    };
    m_listas->FonteCompras.SetDataSet(nullptr);
    m_listas->FonteVendas.SetDataSet(nullptr);
    m_listas->FonteMatriciais.SetDataSet(nullptr);
    m_listas->Compras = relatorios({QStringLiteral("COMPRAS NOVO"), QStringLiteral("COMPRA")});
    m_listas->Vendas = relatorios({QStringLiteral("VENDA")});
    m_listas->Matriciais.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM LAYOUTSXML")));
    m_listas->Matriciais->Open();
    m_listas->FonteCompras.SetDataSet(m_listas->Compras.get());
    m_listas->FonteVendas.SetDataSet(m_listas->Vendas.get());
    m_listas->FonteMatriciais.SetDataSet(m_listas->Matriciais.get());
    for (TLabelDBLookupCmb* lista : findChildren<TLabelDBLookupCmb*>())
        lista->ReloadList();
}

void TAbaPrefImpressao::EscolheLayoutRps()
{
    if (!prefcomaba::Editando(m_ds))
        return;
    const QString arquivo = QFileDialog::getOpenFileName(window(), QString(), QString(),
                                                         QStringLiteral("Kova Report (*.sr)"));
    if (arquivo.isEmpty())
        return;
    if (TKxField* field = prefcomaba::Campo(m_ds, QStringLiteral("LAYOUTRPS")))
        field->SetAsString(arquivo);
}

void TAbaPrefImpressao::EditaLayoutRps()
{
    if (!TGeradorRelatorio::Hooks.ExibeModelo)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    TKxField* field = prefcomaba::Campo(m_ds, QStringLiteral("LAYOUTRPS"));
    const QString arquivo = field ? field->AsString().trimmed() : QString();
    TGeradorRelatorio::Hooks.ExibeModelo(arquivo, QString());
}
