#include "manprodutoarvore.h"

#include "arvoreniveis.h"
#include "dmprod.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "manprodutoregras.h"
#include "produtodao.h"
#include "screenregistry.h"
#include "kxsql.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manprodutoarvore {

QString Moeda(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

TKxDecimal Decimal(TKxField* field)
{
    return field && !field->IsNull() ? field->AsBCD() : TKxDecimal();
}

TKxDecimal CustoMedio(const QString& produto)
{
    return TProdutoDAO::GetCustoMedioUnitario(produto, TManProduto::EmpresaSessao());
}

bool CalculaPorMedidas()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT P.CALCQTDEPORMEDIDAS FROM ALLEMPRESAS E "
                       "INNER JOIN FATPREFERENCIA P ON (P.PK_PREFERENCIA = E.FK_PREFERENCIA) WHERE E.PK_EMPRESAS = :E"),
        {{QStringLiteral("E"), TManProduto::EmpresaSessao()}});
    return !linhas.isEmpty() && kxsql::Text(linhas.first().value(0)).trimmed() == QLatin1String("1");
}

}  // namespace manprodutoarvore

TManProdutoArvore::TManProdutoArvore(TManProduto* form)
    : m_form(form)
{
    EscolheProdutoCopia = [form] {
        return QInputDialog::getText(form, QStringLiteral("Copiar estrutura"), QStringLiteral("Produto:")).trimmed();
    };
    EscolheArquivo = [form] {
        return QFileDialog::getOpenFileName(form, QStringLiteral("Importar"), QString(),
                                            QStringLiteral("Planilhas (*.xlsx *.csv)"));
    };
    CriaControles();
}

void TManProdutoArvore::CriaControles()
{
    TDmProd* dm = m_form->Dm();
    pnlArvore = new QWidget(m_form->tsArvore);
    pnlArvore->setObjectName(QStringLiteral("pnlArvore"));
    auto* layout = new QVBoxLayout(pnlArvore);
    tnArvore = new TToolNavigator(pnlArvore);
    tnArvore->setObjectName(QStringLiteral("tnArvore"));
    tnArvore->SetKxDataSet(dm->qFatArvoreProd);
    tnArvore->SetDataSetDBMestre(dm->qFatProduto);
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* acao = new QAction(texto, tnArvore);
        acao->setObjectName(QString::fromLatin1(nome));
        tnArvore->AddButton(acao);
        return acao;
    };
    btnCopiar = botao("btnCopiar", QStringLiteral("Copiar"));
    btnImportar = botao("btnImportar", QStringLiteral("Importar"));
    btnVisualizar = botao("btnVisualizar", QStringLiteral("Níveis"));
    btnSimular = botao("btnSimular", QStringLiteral("Simular"));
    btnCustos = botao("btnCustos", QStringLiteral("Custos"));
    btnSimular->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TFrmSimulacaoNecessidadeMatPrima")));
    layout->addWidget(tnArvore);

    grdArvore = new TKxDbGrid(pnlArvore);
    grdArvore->setObjectName(QStringLiteral("grdArvore"));
    grdArvore->SetDataSource(dm->dsFatArvoreProd);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdArvore->Columns() = {coluna(QStringLiteral("ORDEM"), QStringLiteral("Ord."), 50),
                            coluna(QStringLiteral("FK_PRODUTOFILHO"), QStringLiteral("Código MP"), 110),
                            coluna(QStringLiteral("FK_PRODUTOFILHO"), QStringLiteral("Produto Filho"), 280),
                            coluna(QStringLiteral("FK_PRODUTOFILHO"), QStringLiteral("UN"), 50),
                            coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade "), 90),
                            coluna(QStringLiteral("FK_TIPOMATERIAPRIMA"), QStringLiteral("Tipo MP"), 120)};
    grdArvore->ColumnsChanged();
    grdArvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArvore->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || (column.Title != QLatin1String("Produto Filho") && column.Title != QLatin1String("UN")))
            return;
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            TKxConnection::GetDefault(),
            QStringLiteral("SELECT DESCRICAO, FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :K"),
            {{QStringLiteral("K"), field->AsString()}});
        text = linhas.isEmpty() ? QString()
                                : kxsql::Text(linhas.first().value(column.Title == QLatin1String("UN") ? 1 : 0));
    };
    layout->addWidget(grdArvore, 1);

    const TManProdutoCampos c(m_form, pnlArvore, dm->dsFatArvoreProd, false);
    lcProdutoFilho = c.Locate("lcProdutoFilho", QStringLiteral("Produto"), "FK_PRODUTOFILHO",
                              QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"),
                              QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    ldbQuantidade = c.Edit("ldbQuantidade", QStringLiteral("Quantidade"), "QUANTIDADE");
    ldbPerda = c.Edit("ldbPerda", QStringLiteral("% Perda"), "PERDA");
    ldbLargura = c.Edit("ldbLarguraArv", QStringLiteral("Largura"), "LARGURA");
    ldbAltura = c.Edit("ldbAlturaArv", QStringLiteral("Altura"), "ALTURA");
    ldbCustoUnit = c.Edit("ldbCustoUnit", QStringLiteral("Custo Unit. R$"), "CUSTOUNIT");
    btnCalculaQuantidade = new QPushButton(QStringLiteral("="));
    btnCalculaQuantidade->setObjectName(QStringLiteral("btnCalculaQuantidade"));
    lblCustoMedio = new QLabel(QStringLiteral("Custo Médio"));
    lblCustoMedio->setObjectName(QStringLiteral("lblCustoMedioArvore"));
    grpDados = TManProdutoCampos::Grupo(
        pnlArvore, "grpDadosArvore", QStringLiteral(" Dados "),
        {lcProdutoFilho, ldbQuantidade, btnCalculaQuantidade, c.Edit("ldbOrdem", QStringLiteral("Ordem"), "ORDEM"),
         c.Check("ldbckbValorFixo", QStringLiteral("Valor Fixo"), "VALORFIXO"),
         c.Edit("ldbTipoMateriaPrimaArv", QStringLiteral("Tipo da Matéria-prima "), "FK_TIPOMATERIAPRIMA"), ldbPerda,
         c.Edit("ldbOperFisica", QStringLiteral("Oper.Física"), "FK_OPERFISICA"),
         c.Edit("ldbQtdePecas", QStringLiteral("Gramas ou Peças"), "QTDEPECAS"),
         c.Edit("ldbComprimentoArv", QStringLiteral("Comprimento"), "COMPRIMENTO"), ldbLargura, ldbAltura, ldbCustoUnit,
         lblCustoMedio, c.Edit("ldbObservacaoArv", QStringLiteral("Observação"), "OBSERVACAO")},
        4);
    grpDados->setEnabled(false);
    layout->addWidget(grpDados);

    tvArvore = new QTreeWidget(pnlArvore);
    tvArvore->setObjectName(QStringLiteral("tvArvore"));
    tvArvore->setHeaderHidden(true);
    tvArvore->setVisible(false);
    pnlLegenda = new QWidget(pnlArvore);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* legenda = new QHBoxLayout(pnlLegenda);
    for (const QString& texto : {QStringLiteral("Item Ativo / Local de Estoque Ativo"),
                                 QStringLiteral("Item desativado em um ou mais Locais de Estoque"),
                                 QStringLiteral("Item desativado")})
        legenda->addWidget(new QLabel(texto, pnlLegenda));
    auto* expandir = new QPushButton(QStringLiteral("Expandir"), pnlLegenda);
    auto* recolher = new QPushButton(QStringLiteral("Recolher"), pnlLegenda);
    legenda->addWidget(expandir);
    legenda->addWidget(recolher);
    pnlLegenda->setVisible(false);
    layout->addWidget(tvArvore, 1);
    layout->addWidget(pnlLegenda);
    m_form->tsArvore->layout()->addWidget(pnlArvore);

    QObject::connect(expandir, &QPushButton::clicked, tvArvore, &QTreeWidget::expandAll);
    QObject::connect(recolher, &QPushButton::clicked, tvArvore, &QTreeWidget::collapseAll);
    tnArvore->OnBeforeManagerRec = [this](int operacao, bool& trap) { BeforeManagerRec(operacao, trap); };
    tnArvore->OnAfterManagerRec = [this](int operacao, bool erroTrans) { AfterManagerRec(operacao, erroTrans); };
    const auto protege = [](std::function<void()> work) {
        return [work] {
            KxProtege([&] {
                work();
            });
        };
    };
    QObject::connect(btnCalculaQuantidade, &QPushButton::clicked, m_form, protege([this] { CalculaQuantidade(); }));
    ldbLargura->OnExit = [this](QWidget*) { CalculaQuantidade(); };
    ldbAltura->OnExit = [this](QWidget*) { CalculaQuantidade(); };
    ldbPerda->OnExit = [this](QWidget*) { CalculaCusto(); };
    lcProdutoFilho->AfterSetField = [this](QObject*) {
        const QString componente = lcProdutoFilho->GetField() ? lcProdutoFilho->GetField()->AsString().trimmed() : QString();
        if (!componente.isEmpty())
            lblCustoMedio->setText(QStringLiteral("Custo Médio ")
                                   + manprodutoarvore::Moeda(manprodutoarvore::CustoMedio(componente)));
    };
    QObject::connect(btnCustos, &QAction::triggered, m_form, protege([this] { CustoTotal(); }));
    QObject::connect(btnVisualizar, &QAction::triggered, m_form, protege([this] { AlternaVisao(); }));
    QObject::connect(btnCopiar, &QAction::triggered, m_form, protege([this] {
                         const QString produto = EscolheProdutoCopia ? EscolheProdutoCopia() : QString();
                         if (!produto.isEmpty())
                             Copia(produto);
                     }));
    QObject::connect(btnImportar, &QAction::triggered, m_form, protege([this] {
                         Importa(EscolheArquivo ? EscolheArquivo() : QString());
                     }));
    QObject::connect(btnSimular, &QAction::triggered, m_form, protege([this] {
                         if (const auto* entrada =
                                 TScreenRegistry::Find(QStringLiteral("TFrmSimulacaoNecessidadeMatPrima"))) {
                             QWidget* tela = entrada->Create(m_form);
                             tela->setAttribute(Qt::WA_DeleteOnClose);
                             tela->setProperty("Produto", m_form->Codigo());
                             tela->setWindowModality(Qt::ApplicationModal);
                             tela->show();
                         }
                     }));
}

bool TManProdutoArvore::EditandoLinha() const
{
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    return linhas->Active() && (linhas->State() == dsInsert || linhas->State() == dsEdit);
}

void TManProdutoArvore::Habilita(bool value) { grpDados->setEnabled(value); }

void TManProdutoArvore::HabilitaCopiarImportar(bool value)
{
    btnCopiar->setEnabled(value);
    btnImportar->setEnabled(value);
}

void TManProdutoArvore::MostraGrade()
{
    tvArvore->setVisible(false);
    pnlLegenda->setVisible(false);
    grdArvore->setVisible(true);
    grpDados->setVisible(true);
    btnVisualizar->setText(QStringLiteral("Níveis"));
}

bool TManProdutoArvore::ValidaLinha()
{
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    QWidget* falhou = nullptr;
    if (linhas->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed().isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Produto Filho"));
        falhou = lcProdutoFilho;
    } else if (manprodutoarvore::Decimal(linhas->FieldByName(QStringLiteral("QUANTIDADE"))) <= TKxDecimal()) {
        MensagemCampoEmBranco(QStringLiteral("Quantidade"));
        falhou = ldbQuantidade;
    }
    if (falhou) {
        m_form->MostraAba(m_form->tsArvore);
        TManProduto::Foca(falhou);
        return false;
    }
    m_form->SetEstruturaAlterada(true);
    return true;
}

void TManProdutoArvore::BeforeManagerRec(int operacao, bool& trap)
{
    MostraGrade();
    grpDados->setEnabled(false);
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    switch (operacao) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        grpDados->setEnabled(true);
        const QVector<kxsql::TRow> repetidas = kxsql::Select(
            TKxConnection::GetDefault(),
            QStringLiteral("SELECT COUNT(1) FROM FATARVOREPROD WHERE FK_PRODUTO = :P AND ORDEM = :O "
                           "AND PK_ARVOREPRODUTO <> :K"),
            {{QStringLiteral("P"), m_form->Codigo()},
             {QStringLiteral("O"), linhas->FieldByName(QStringLiteral("ORDEM"))->Value()},
             {QStringLiteral("K"), linhas->FieldByName(QStringLiteral("PK_ARVOREPRODUTO"))->IsNull()
                                       ? QVariant(0)
                                       : linhas->FieldByName(QStringLiteral("PK_ARVOREPRODUTO"))->Value()}});
        if (!repetidas.isEmpty() && kxsql::Key(repetidas.first().value(0)) > 0)
            Mensagem(QStringLiteral("Já existe essa mesma ordem na estrutura, verifique!"), 0);
        trap = ValidaLinha();
        break;
    }
    default:
        break;
    }
}

void TManProdutoArvore::AfterManagerRec(int operacao, bool)
{
    const bool editando = operacao == kxNavNovo || operacao == kxNavEditar;
    grpDados->setEnabled(editando);
    if (operacao == kxNavNovo)
        m_form->Dm()->qFatArvoreProd->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
    if (editando)
        TManProduto::Foca(lcProdutoFilho);
}

bool TManProdutoArvore::VerificaCiclo()
{
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    if (!linhas->Active())
        return true;
    QStringList componentes;
    const int coluna = linhas->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->Index();
    for (int i = 0; i < linhas->RecordCount(); ++i)
        componentes << linhas->ValueAt(i, coluna).toString().trimmed();
    const auto recusa = TManProdutoRegras::CicloEstrutura(TKxConnection::GetDefault(), m_form->Codigo(), componentes);
    if (!recusa)
        return true;
    m_form->MostraAba(m_form->tsArvore);
    Mensagem(*recusa, 0);
    return false;
}

void TManProdutoArvore::CalculaQuantidade()
{
    if (!EditandoLinha() || !manprodutoarvore::CalculaPorMedidas())
        return;
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    const QString componente = linhas->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed();
    const QVector<kxsql::TRow> produto = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT PESOLIQUIDO, COMPRIMENTO, LARGURA, ALTURA FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), componente}});
    if (produto.isEmpty())
        return;
    const auto dec = [](const QVariant& v) {
        TKxDecimal d;
        return v.isNull() || !TKxDecimal::TryParse(v.toString(), &d) ? TKxDecimal() : d;
    };
    const auto campo = [linhas](const char* nome) {
        return manprodutoarvore::Decimal(linhas->FieldByName(QString::fromLatin1(nome)));
    };
    const TManProdutoRegras::TMedidas padrao{dec(produto[0][0]), dec(produto[0][1]), dec(produto[0][2]),
                                             dec(produto[0][3])};
    const TManProdutoRegras::TMedidas linha{TKxDecimal(), campo("COMPRIMENTO"), campo("LARGURA"), campo("ALTURA")};
    bool semMedidas = false;
    const auto quantidade = TManProdutoRegras::QuantidadePorMedidas(padrao, campo("QTDEPECAS"), linha, &semMedidas);
    if (quantidade)
        linhas->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsBCD(*quantidade);
    else if (semMedidas)
        Mensagem(QStringLiteral("Medidas padrões do item [") + componente + QStringLiteral("] não informadas no cadastro "), 0);
}

void TManProdutoArvore::CalculaCusto()
{
    if (!EditandoLinha())
        return;
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    const TKxDecimal medio =
        manprodutoarvore::CustoMedio(linhas->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed());
    lblCustoMedio->setText(QStringLiteral("Custo Médio ") + manprodutoarvore::Moeda(medio));
    const TKxDecimal custo = TManProdutoRegras::CustoLinha(
        medio, manprodutoarvore::Decimal(linhas->FieldByName(QStringLiteral("QUANTIDADE"))),
        manprodutoarvore::Decimal(linhas->FieldByName(QStringLiteral("PERDA"))));
    TKxField* custoUnit = linhas->FieldByName(QStringLiteral("CUSTOUNIT"));
    const TKxDecimal atual = manprodutoarvore::Decimal(custoUnit);
    if (atual.IsZero())
        custoUnit->SetAsBCD(custo);
    else if (atual != custo && custo > TKxDecimal()
             && Pergunta(QStringLiteral("Custo Médio calculado [ R$ ") + manprodutoarvore::Moeda(custo)
                         + QStringLiteral(" ] é diferente do informado\rDeseja atualizar?"))
                    == IDYES)
        custoUnit->SetAsBCD(custo);
}

void TManProdutoArvore::CustoTotal()
{
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    if (!linhas->Active() || EditandoLinha())
        return;
    const bool medio = Pergunta(QStringLiteral("Deseja utilizar o Custo Médio atual dos itens?")) == IDYES;
    QVector<TLinhaEstrutura> estrutura;
    const auto indice = [linhas](const char* nome) { return linhas->FieldByName(QString::fromLatin1(nome))->Index(); };
    const auto dec = [](const QVariant& v) {
        TKxDecimal d;
        return v.isNull() || !TKxDecimal::TryParse(v.toString(), &d) ? TKxDecimal() : d;
    };
    for (int i = 0; i < linhas->RecordCount(); ++i)
        estrutura.push_back({linhas->ValueAt(i, indice("FK_PRODUTOFILHO")).toString().trimmed(),
                             dec(linhas->ValueAt(i, indice("QUANTIDADE"))), dec(linhas->ValueAt(i, indice("PERDA"))),
                             dec(linhas->ValueAt(i, indice("CUSTOUNIT")))});
    const TKxDecimal total = TManProdutoRegras::CustoTotal(estrutura, medio, manprodutoarvore::CustoMedio);
    if (total > TKxDecimal())
        Mensagem(QStringLiteral("Custo Total desta estrutura é R$ ") + manprodutoarvore::Moeda(total), 0);
}

void TManProdutoArvore::NovaLinha(const QString& componente, const QString& quantidade, int ordem)
{
    TKxDataSet* linhas = m_form->Dm()->qFatArvoreProd;
    linhas->Append();
    linhas->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
    linhas->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->SetAsString(componente);
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(quantidade.trimmed(), &valor))
        valor = TKxDecimal();
    linhas->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsBCD(valor.Rescaled(3));
    linhas->FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(ordem);
    linhas->Post();
}

void TManProdutoArvore::Copia(const QString& produto)
{
    const TSqlComando comando = TProdutoDAO::SqlArvoreProduto(produto);
    const auto origem = comando.CriaQuery();
    origem->Open();
    for (origem->First(); !origem->Eof(); origem->Next())
        NovaLinha(origem->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed(),
                  origem->FieldByName(QStringLiteral("QUANTIDADE"))->AsString(),
                  origem->FieldByName(QStringLiteral("ORDEM"))->AsInteger());
    m_form->SetEstruturaAlterada(true);
    MostraGrade();
}

void TManProdutoArvore::Importa(const QString& arquivo)
{
    if (arquivo.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe um arquivo."), 0);
        return;
    }
    const QVector<QStringList> planilha = TManProdutoRegras::LePlanilha(arquivo);
    int ordem = 0;
    for (const QStringList& linha : planilha) {
        const QString celula = linha.value(0);
        const QString produto = TManProdutoRegras::LocalizaProdutoImportado(TKxConnection::GetDefault(), celula);
        if (produto.isEmpty()) {
            Mensagem(QStringLiteral("Produto: ") + celula + QStringLiteral(", não cadastrado no Sistema."), 0);
            continue;
        }
        NovaLinha(produto, linha.value(1), ordem++);
    }
    m_form->SetEstruturaAlterada(true);
    Mensagem(QStringLiteral("Processo executado com sucesso!"), 0);
    MostraGrade();
}

void TManProdutoArvore::AlternaVisao()
{
    if (btnVisualizar->text() != QStringLiteral("Níveis")) {
        MostraGrade();
        return;
    }
    MontaArvore();
    tvArvore->setVisible(true);
    pnlLegenda->setVisible(true);
    grdArvore->setVisible(false);
    grpDados->setVisible(false);
    btnVisualizar->setText(QStringLiteral("Listagem"));
}

void TManProdutoArvore::MontaArvore()
{
    tvArvore->clear();
    QStringList avisos;
    const QVector<TArvoreNivelNo> nos = TArvoreNiveis::Monta(m_form->Codigo(), &avisos);
    QVector<QTreeWidgetItem*> ultimos(TArvoreNiveis::NiveisMostrados + 1, nullptr);
    for (const TArvoreNivelNo& no : nos) {
        QTreeWidgetItem* item = no.Nivel == 0 ? new QTreeWidgetItem(tvArvore)
                                              : new QTreeWidgetItem(ultimos.value(no.Nivel - 1));
        item->setText(0, no.Texto);
        item->setData(0, Qt::UserRole, no.Estado);
        if (no.Nivel < ultimos.size())
            ultimos[no.Nivel] = item;
    }
    tvArvore->expandAll();
    for (const QString& aviso : avisos)
        Mensagem(aviso, 0);
}
