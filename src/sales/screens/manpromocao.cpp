#include "manpromocao.h"

#include "dmprecos.h"

#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace manpromocao {

const QString kCodigoRepetido = QStringLiteral("Código já cadastrado !!!");

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

bool Vazio(const TKxField* field) { return !field || field->IsNull() || field->AsString().trimmed().isEmpty(); }

// Commits what a row navigator left open for its after-handler.
void Confirma(TKxDataSet* dataSet)
{
    TKxConnection* connection = dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
    if (connection->InTransaction())
        connection->Commit();
}

}  // namespace manpromocao

TManPromocao::TManPromocao(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manpromocao;
    setObjectName(QStringLiteral("ManPromocao"));
    SetCaption(QStringLiteral("Lista de promoção"));
    qFatTabPromocao = DmPrecos()->qFatTabPromocao;
    qFatTabPromAdj = DmPrecos()->qFatTabPromAdj;
    qFatPrecoPromProd = DmPrecos()->qFatPrecoPromProd;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL(
        {QStringLiteral("select PK_TabPromocao as \"Código\", Descricao as \"Descrição\" from FatTabPromocao")});
    LookUpForm1->ReturnFromField = QStringLiteral("Código");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaCabecalho();
    pgDetalhes = new QTabWidget(KxPagDados);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    CriaTabelas();
    CriaProdutos();
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pgDetalhes, 1);
    // Changing sub-page leaves the row of the page being left first.
    connect(pgDetalhes, &QTabWidget::currentChanged, this, [this](int) {
        if (pgDetalhes->currentWidget() == tsPromocao)
            LimitaProdutos();
    });
}

TManPromocao::~TManPromocao()
{
    qFatPrecoPromProd->Close();
    qFatTabPromAdj->Close();
    qFatTabPromocao->Close();
}

void TManPromocao::CriaCabecalho()
{
    using namespace manpromocao;
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(DmPrecos()->dsFatTabPromocao);
        e->SetDataField(field);
        return e;
    };
    ldbCodigo = edit("ldbCodigo", QStringLiteral("Código"), QStringLiteral("PK_TABPROMOCAO"));
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbDataInicio = edit("ldbDataInicio", QStringLiteral("Data de início"), QStringLiteral("DATAINICIO"));
    ldbDataTermino = edit("ldbDataTermino", QStringLiteral("Data de término"), QStringLiteral("DATATERMINO"));
    ldbDataInicio->SetMascara(QStringLiteral("!99/99/0000;1; "));
    ldbDataTermino->SetMascara(QStringLiteral("!99/99/0000;1; "));
    grid->addWidget(ldbCodigo, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 3);
    grid->addWidget(ldbDataInicio, 1, 0);
    grid->addWidget(ldbDataTermino, 1, 1);
    grid->setColumnStretch(3, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlCabecalho);

    ldbCodigo->OnExit = [this](QWidget*) {
        if (CodigoRepetido()) {
            Mensagem(kCodigoRepetido, 0);
            throw EKxAbort();
        }
    };
}

void TManPromocao::CriaTabelas()
{
    using namespace manpromocao;
    tsTabelas = new QWidget(pgDetalhes);
    tsTabelas->setObjectName(QStringLiteral("tsTabelas"));
    auto* layout = new QVBoxLayout(tsTabelas);
    tnTabelas = new TToolNavigator(tsTabelas);
    tnTabelas->setObjectName(QStringLiteral("tnTabelas"));
    tnTabelas->SetKxDataSet(qFatTabPromAdj);
    tnTabelas->ActionCommit = true;
    layout->addWidget(tnTabelas);
    grdTabelas = new TKxDbGrid(tsTabelas);
    grdTabelas->setObjectName(QStringLiteral("grdTabelas"));
    grdTabelas->SetDataSource(DmPrecos()->dsFatTabPromAdj);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdTabelas->Columns() = {coluna(QStringLiteral("FK_TABPRECO"), QStringLiteral("Tabela de preço"), 110),
                             coluna(QStringLiteral("FK_TABPRECO"), QStringLiteral("Descricao"), 320)};
    grdTabelas->ColumnsChanged();
    grdTabelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTabelas->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && &column == &grdTabelas->Columns().at(1))
            text = Descricao(QStringLiteral("SELECT DESCRICAO FROM FATTABPRECO WHERE PK_TABPRECO = :CHAVE"),
                             field->Value());
    };
    layout->addWidget(grdTabelas, 1);
    grpTabela = new QGroupBox(QStringLiteral("Dados"), tsTabelas);
    grpTabela->setObjectName(QStringLiteral("grpTabela"));
    auto* linha = new QHBoxLayout(grpTabela);
    linha->setContentsMargins(8, 24, 8, 8);
    ldbTabPreco = new TKxLocateCode(grpTabela);
    ldbTabPreco->setObjectName(QStringLiteral("ldbTabPreco"));
    ldbTabPreco->SetCaption(QStringLiteral("Tabela de preço"));
    ldbTabPreco->LocateTable = QStringLiteral("FATTABPRECO");
    ldbTabPreco->SetLocateKeyField(QStringLiteral("PK_TABPRECO"));
    ldbTabPreco->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldbTabPreco->SetDataSource(DmPrecos()->dsFatTabPromAdj);
    ldbTabPreco->SetDataField(QStringLiteral("FK_TABPRECO"));
    linha->addWidget(ldbTabPreco);
    linha->addStretch(1);
    layout->addWidget(grpTabela);
    pgDetalhes->addTab(tsTabelas, QStringLiteral("Tabelas de preço"));

    tnTabelas->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar)
            trap = ConfirmaExclusao();
        else if (operation == kxNavGravar && Vazio(qFatTabPromAdj->FieldByName(QStringLiteral("FK_TABPRECO")))) {
            MensagemCampoEmBranco(QStringLiteral("Tabela de preço"));
            ldbTabPreco->setFocus();
            trap = false;
        }
    };
    tnTabelas->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        if (operation == kxNavNovo)
            qFatTabPromAdj->FieldByName(QStringLiteral("FK_TABPROMOCAO"))->SetAsInteger(Chave());
        if (operation == kxNavGravar || operation == kxNavDeletar) {
            if (erroTrans)
                MensagemErroGravar();
            else
                Confirma(qFatTabPromAdj);
        }
        const bool editando = Editando(qFatTabPromAdj);
        grpTabela->setEnabled(editando);
        grdTabelas->setEnabled(!editando);
        if (editando)
            ldbTabPreco->setFocus();
    };
}

void TManPromocao::CriaProdutos()
{
    using namespace manpromocao;
    tsPromocao = new QWidget(pgDetalhes);
    tsPromocao->setObjectName(QStringLiteral("tsPromocao"));
    auto* layout = new QVBoxLayout(tsPromocao);
    tnProdutos = new TToolNavigator(tsPromocao);
    tnProdutos->setObjectName(QStringLiteral("tnProdutos"));
    tnProdutos->SetKxDataSet(qFatPrecoPromProd);
    tnProdutos->ActionCommit = true;
    layout->addWidget(tnProdutos);
    grdProdutos = new TKxDbGrid(tsPromocao);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->SetDataSource(DmPrecos()->dsFatPrecoPromProd);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdProdutos->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produtos"), 240),
                              coluna(QStringLiteral("PERVLR"), QStringLiteral("Valor"), 100),
                              coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade miníma"), 110),
                              coluna(QStringLiteral("PERCOUVLR"), QStringLiteral("Perc/Valor"), 90)};
    grdProdutos->ColumnsChanged();
    grdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProdutos->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("FK_PRODUTO")) {
            text = Descricao(QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :CHAVE"),
                             field->Value());
        } else if (nome == QLatin1String("PERCOUVLR")) {
            text = field->AsString().trimmed() == QLatin1String("P") ? QStringLiteral("Percentual")
                                                                     : QStringLiteral("Valor");
        } else if (nome == QLatin1String("PERVLR") || nome == QLatin1String("QUANTIDADE")) {
            const double valor = field->IsNull() ? 0.0 : RoundByMask(ValueMask(), field->AsBCD()).ToDouble();
            text = FormatByMask(ValueMask(), valor);
            if (nome == QLatin1String("PERVLR") &&
                qFatPrecoPromProd->FieldByName(QStringLiteral("PERCOUVLR"))->AsString().trimmed() == QLatin1String("P"))
                text = FormatByMask(QStringLiteral("0.00"), valor) + QLatin1Char('%');
        }
        Q_UNUSED(column);
    };
    layout->addWidget(grdProdutos, 1);
    grpProduto = new QGroupBox(QStringLiteral("Dados"), tsPromocao);
    grpProduto->setObjectName(QStringLiteral("grpProduto"));
    auto* linha = new QHBoxLayout(grpProduto);
    linha->setContentsMargins(8, 24, 8, 8);
    ldbProduto = new TKxLocateCode(grpProduto);
    ldbProduto->setObjectName(QStringLiteral("ldbProduto"));
    ldbProduto->SetCaption(QStringLiteral("Produtos"));
    ldbProduto->LocateTable = QStringLiteral("VIEWPRODUTOTABPRECO");
    ldbProduto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    ldbProduto->SetLocateSearchFields(QStringLiteral("DESCRICAORED"));
    ldbProduto->SetDataSource(DmPrecos()->dsFatPrecoPromProd);
    ldbProduto->SetDataField(QStringLiteral("FK_PRODUTO"));
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpProduto);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(DmPrecos()->dsFatPrecoPromProd);
        e->SetDataField(field);
        return e;
    };
    ldbValor = edit("ldbValor", QStringLiteral("Valor"), QStringLiteral("PERVLR"));
    ldbQuantidade = edit("ldbQuantidade", QStringLiteral("Quantidade miníma"), QStringLiteral("QUANTIDADE"));
    ldbPercentual = new TLabelDbCheckBox(grpProduto);
    ldbPercentual->setObjectName(QStringLiteral("ldbPercentual"));
    ldbPercentual->setText(QStringLiteral("Percentual"));
    ldbPercentual->SetValueChecked(QStringLiteral("P"));
    ldbPercentual->SetValueUnchecked(QStringLiteral("V"));
    ldbPercentual->SetDataSource(DmPrecos()->dsFatPrecoPromProd);
    ldbPercentual->SetDataField(QStringLiteral("PERCOUVLR"));
    // What the box shows is what is stored, even when it was never clicked.
    ldbPercentual->OnExit = [this](QWidget*) {
        if (Editando(qFatPrecoPromProd))
            qFatPrecoPromProd->FieldByName(QStringLiteral("PERCOUVLR"))
                ->SetAsString(ldbPercentual->isChecked() ? QStringLiteral("P") : QStringLiteral("V"));
    };
    linha->addWidget(ldbProduto, 2);
    linha->addWidget(ldbValor, 1);
    linha->addWidget(ldbQuantidade, 1);
    linha->addWidget(ldbPercentual);
    layout->addWidget(grpProduto);
    pgDetalhes->addTab(tsPromocao, QStringLiteral("Promoção"));

    tnProdutos->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar) {
            trap = ConfirmaExclusao();
            return;
        }
        if (operation != kxNavGravar)
            return;
        const std::pair<const char*, TKxDBEdit*> obrigatorios[] = {
            {"FK_PRODUTO", ldbProduto}, {"PERVLR", ldbValor}, {"QUANTIDADE", ldbQuantidade}};
        for (const auto& [campo, controle] : obrigatorios) {
            TKxField* field = qFatPrecoPromProd->FieldByName(QString::fromLatin1(campo));
            // A promotion of no value is no promotion; a least quantity of 0 is one.
            const bool semValor = controle == ldbValor && !field->IsNull() && field->AsBCD().IsZero();
            if (Vazio(field) || semValor) {
                MensagemCampoEmBranco(controle->Caption());
                controle->setFocus();
                trap = false;
                return;
            }
        }
    };
    tnProdutos->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        if (operation == kxNavNovo) {
            qFatPrecoPromProd->FieldByName(QStringLiteral("FK_TABPROMOCAO"))->SetAsInteger(Chave());
            qFatPrecoPromProd->FieldByName(QStringLiteral("PERCOUVLR"))->SetAsString(QStringLiteral("V"));
        }
        if (operation == kxNavGravar || operation == kxNavDeletar) {
            if (erroTrans)
                MensagemErroGravar();
            else
                Confirma(qFatPrecoPromProd);
        }
        const bool editando = Editando(qFatPrecoPromProd);
        grpProduto->setEnabled(editando);
        grdProdutos->setEnabled(!editando);
        if (editando)
            ldbProduto->setFocus();
    };
}

void TManPromocao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatTabPromocao);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pgDetalhes->setCurrentWidget(tsTabelas);
    pnlCabecalho->setEnabled(false);
    grpTabela->setEnabled(false);
    grpProduto->setEnabled(false);
}

void TManPromocao::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManPromocao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatPrecoPromProd->Close();
    qFatTabPromAdj->Close();
    qFatTabPromocao->Close();
    TFormPadraoSql::closeEvent(event);
}

int TManPromocao::Chave() const
{
    TKxField* campo = qFatTabPromocao->Active() ? qFatTabPromocao->FindField(QStringLiteral("PK_TABPROMOCAO")) : nullptr;
    return campo && !campo->IsNull() ? campo->AsInteger() : -1;
}

QString TManPromocao::Descricao(const QString& sql, const QVariant& chave)
{
    if (!chave.isValid() || chave.isNull())
        return QString();
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetParamByName(QStringLiteral("CHAVE"), chave);
    query->Open();
    return query->IsEmpty() ? QString() : query->Fields(0)->AsString();
}

void TManPromocao::AbrePromocao()
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("Código")).trimmed().toInt(&ok);
    qFatTabPromocao->Close();
    qFatTabPromocao->SetParamByName(QStringLiteral("PK_TABPROMOCAO"), ok ? chave : -1);
    qFatTabPromocao->Open();
    AbreDetalhes(Chave());
    VoltaNavegacao();
}

void TManPromocao::AbreDetalhes(int chave)
{
    for (TKxDataSet* detalhe : {qFatTabPromAdj, qFatPrecoPromProd}) {
        detalhe->Close();
        detalhe->SetParamByName(QStringLiteral("FK_TABPROMOCAO"), chave);
        detalhe->Open();
    }
}

void TManPromocao::LimitaProdutos()
{
    // Only products listed in one of the promotion's tables; the keys come
    // from the database as integers.
    if (!qFatTabPromAdj->Active() || qFatTabPromAdj->IsEmpty())
        return;
    QList<int> tabelas;
    const int coluna = qFatTabPromAdj->FieldByName(QStringLiteral("FK_TABPRECO"))->Index();
    for (int row = 0; row < qFatTabPromAdj->RecordCount(); ++row) {
        bool ok = false;
        const int chave = qFatTabPromAdj->ValueAt(row, coluna).toInt(&ok);
        if (ok && !tabelas.contains(chave))
            tabelas << chave;
    }
    if (tabelas.isEmpty())
        return;
    std::sort(tabelas.begin(), tabelas.end());
    QStringList chaves;
    for (int chave : tabelas)
        chaves << QLatin1Char('\'') + QString::number(chave) + QLatin1Char('\'');
    ldbProduto->SetLocateWhere(QStringLiteral("FK_TABPRECO IN (") + chaves.join(QLatin1Char(',')) +
                               QStringLiteral(") AND CONSTALISTAPRECOS = 1"));
}

void TManPromocao::VoltaNavegacao()
{
    pnlCabecalho->setEnabled(false);
    ldbCodigo->setEnabled(true);
    ldbDataInicio->setEnabled(true);
    ldbDataTermino->setEnabled(true);
    // Rows of a promotion are kept only once it is saved.
    const bool salva = Chave() > 0 && qFatTabPromocao->State() == dsBrowse && !qFatTabPromocao->IsEmpty();
    tnTabelas->setEnabled(salva);
    tnProdutos->setEnabled(salva);
}

bool TManPromocao::CodigoRepetido()
{
    if (qFatTabPromocao->State() != dsInsert)
        return false;
    TKxField* codigo = qFatTabPromocao->FieldByName(QStringLiteral("PK_TABPROMOCAO"));
    if (codigo->IsNull())
        return false;
    return RecordExistsByValues(qFatTabPromocao->Connection(), QStringLiteral("FATTABPROMOCAO"),
                                {QStringLiteral("PK_TABPROMOCAO")}, {codigo->AsInteger()});
}

bool TManPromocao::ValidaDados()
{
    using namespace manpromocao;
    TKxField* codigo = qFatTabPromocao->FieldByName(QStringLiteral("PK_TABPROMOCAO"));
    if (Vazio(codigo) || codigo->AsInteger() == 0) {
        MensagemCampoEmBranco(ldbCodigo->Caption());
        ldbCodigo->setFocus();
        return false;
    }
    if (CodigoRepetido()) {
        Mensagem(kCodigoRepetido, 0);
        ldbCodigo->setFocus();
        return false;
    }
    const std::pair<const char*, TLabelDBEdit*> obrigatorios[] = {
        {"DESCRICAO", ldbDescricao}, {"DATAINICIO", ldbDataInicio}, {"DATATERMINO", ldbDataTermino}};
    for (const auto& [campo, controle] : obrigatorios) {
        if (Vazio(qFatTabPromocao->FieldByName(QString::fromLatin1(campo)))) {
            MensagemCampoEmBranco(controle->Caption());
            controle->setFocus();
            return false;
        }
    }
    return true;
}

void TManPromocao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qFatPrecoPromProd->Close();
        qFatTabPromAdj->Close();
        qFatTabPromocao->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbrePromocao();
    }
}

bool TManPromocao::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManPromocao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlCabecalho->setEnabled(true);
        pgDetalhes->setCurrentWidget(tsTabelas);
        tnTabelas->setEnabled(false);
        tnProdutos->setEnabled(false);
        if (operation == kxNavEditar) {
            // The period of a saved promotion stays as it was.
            ldbDataInicio->setEnabled(false);
            ldbDataTermino->setEnabled(false);
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaDados();
        break;
    default:
        break;
    }
}

void TManPromocao::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        ldbCodigo->setFocus();
        AbreDetalhes(-1);
        break;
    case kxNavEditar:
        ldbCodigo->setEnabled(false);
        ldbDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        manpromocao::Confirma(qFatTabPromocao);
        if (operation == kxNavGravar)
            AbreDetalhes(Chave());
        VoltaNavegacao();
        break;
    case kxNavCancelar:
        AbreDetalhes(Chave());
        VoltaNavegacao();
        break;
    default:
        break;
    }
}
