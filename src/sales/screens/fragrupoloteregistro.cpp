#include "fragrupoloteregistro.h"

#include "fragrupoloteregistroimagens.h"
#include "frmbuscavendedor.h"

#include "config.h"
#include "grprodutodao.h"
#include "grupolote.h"
#include "grupoloteregistro.h"
#include "grupoloteregistroimagens.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fragrupoloteregistro {

const QString kRegistro = QStringLiteral("REGISTRO");
const QString kStatus = QStringLiteral("FK_PRODUTOLOTEREGISTROSTATUS");
const QString kVendedor = QStringLiteral("FK_VENDEDOR");
const QString kChave = QStringLiteral("PK_GRUPOLOTEREGISTRO");
const QString kOndeVendedor = QStringLiteral("Vendedor = '1'  AND SITUACAO = 'A'");

QString TextoStatus(const QVariant& status)
{
    switch (status.toInt()) {
    case 1:
        return QStringLiteral("Em Estoque");
    case 2:
        return QStringLiteral("Fora do Estoque");
    case 3:
        return QStringLiteral("Cancelado");
    default:
        return QString();
    }
}

qint64 Inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw EKxError(QString::fromUtf8("-'%1' não é um número inteiro válido.").arg(texto));
    return valor;
}

// A button whose failure is shown where it was clicked.
template <class F>
void Liga(QPushButton* botao, QObject* contexto, F acao)
{
    QObject::connect(botao, &QPushButton::clicked, contexto, [acao] {
        KxProtege([&] {
            acao();
        });
    });
}

bool PerguntaValor(const QString& titulo, const QString& texto, QString& valor)
{
    bool ok = false;
    valor = QInputDialog::getText(QApplication::activeWindow(), titulo, texto, QLineEdit::Normal, valor, &ok);
    return ok;
}

} // namespace fragrupoloteregistro

namespace fglr = fragrupoloteregistro;

std::function<bool(QString&, QString&, QString&)> TfraGrupoLoteRegistro::PedeSequencia =
    [](QString& sigla, QString& inicial, QString& final) {
        return fglr::PerguntaValor(QStringLiteral("Sigla"), QStringLiteral("Informe a sigla para a primeira posição da sequência"),
                             sigla) &&
               fglr::PerguntaValor(QStringLiteral("Valor INICIAL"), QStringLiteral("Informe o valor INICIAL da sequência"),
                             inicial) &&
               fglr::PerguntaValor(QStringLiteral("Valor FINAL"), QStringLiteral("Informe o valor FINAL da sequência"), final);
    };

std::function<bool(TfrmBuscaVendedor&)> TfraGrupoLoteRegistro::ExecutaBuscaVendedor = [](TfrmBuscaVendedor& busca) {
    return busca.exec() == QDialog::Accepted;
};

TfraGrupoLoteRegistro::TfraGrupoLoteRegistro(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraGrupoLoteRegistro"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(fglr::kChave, QStringLiteral("Código"), 70),
                             coluna(fglr::kRegistro, QStringLiteral("Registro"), 120),
                             coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 220),
                             coluna(fglr::kStatus, QStringLiteral("Status"), 100),
                             coluna(QStringLiteral("DATAGARANTIA"), QStringLiteral("Garantia"), 80),
                             coluna(fglr::kVendedor, QStringLiteral("Vendedor"), 200)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* campo, QColor&, QString& texto, bool, const TKxDbGridColumn& col) {
        if (!campo || !DataSetItens() || kxdbgItens->MaskRow() < 0)
            return;
        const QVariant valor = DataSetItens()->ValueAt(kxdbgItens->MaskRow(), campo->Index());
        if (col.FieldName == fglr::kStatus)
            texto = fglr::TextoStatus(valor);
        else if (col.FieldName == fglr::kVendedor)
            texto = NomeVendedor(valor);
    };

    pnlEdit->setFixedHeight(250);
    auto* painel = new QHBoxLayout(pnlEdit);
    painel->setContentsMargins(0, 0, 0, 0);
    auto* esquerda = new QVBoxLayout;
    pnEdicao = new QWidget(pnlEdit);
    pnEdicao->setObjectName(QStringLiteral("pnEdicao"));
    auto* grade = new QGridLayout(pnEdicao);
    grade->setContentsMargins(4, 20, 4, 4);
    grade->setVerticalSpacing(20);
    auto edit = [this](const char* nome, const QString& rotulo, const QString& campo) {
        auto* e = new TKxDBEdit(pnEdicao);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        return e;
    };
    Registro = edit("Registro", QStringLiteral("Registro"), fglr::kRegistro);
    Descricao = edit("Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    DataGarantia = edit("DataGarantia", QStringLiteral("Data Garantia"), QStringLiteral("DATAGARANTIA"));
    fk_ProdutoLoteRegistroStatus = new TKxLocateCode(pnEdicao);
    fk_ProdutoLoteRegistroStatus->setObjectName(QStringLiteral("fk_ProdutoLoteRegistroStatus"));
    fk_ProdutoLoteRegistroStatus->SetCaption(QStringLiteral("Status"));
    fk_ProdutoLoteRegistroStatus->LocateTable = QStringLiteral("ProdutoLoteRegistroStatus");
    fk_ProdutoLoteRegistroStatus->SetLocateKeyField(QStringLiteral("PK_PRODUTOLOTEREGISTROSTATUS"));
    fk_ProdutoLoteRegistroStatus->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    fk_ProdutoLoteRegistroStatus->SetDataSource(ds);
    fk_ProdutoLoteRegistroStatus->SetDataField(fglr::kStatus);
    FK_VENDEDOR = new TKxLocateCode(pnEdicao);
    FK_VENDEDOR->setObjectName(QStringLiteral("FK_VENDEDOR"));
    FK_VENDEDOR->SetCaption(QStringLiteral("Vendedor"));
    FK_VENDEDOR->LocateTable = QStringLiteral("AllCliFor");
    FK_VENDEDOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_VENDEDOR->SetLocateSearchFields(QStringLiteral("NOME"));
    FK_VENDEDOR->SetLocateWhere(fglr::kOndeVendedor);
    FK_VENDEDOR->SetDataSource(ds);
    FK_VENDEDOR->SetDataField(fglr::kVendedor);
    OBSERVACAO = new TKxDBMemo(pnEdicao);
    OBSERVACAO->setObjectName(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->SetCaption(QStringLiteral("Observação"));
    OBSERVACAO->SetDataSource(ds);
    OBSERVACAO->SetDataField(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->setFixedHeight(44);
    grade->addWidget(Registro, 0, 0);
    grade->addWidget(Descricao, 0, 1, 1, 2);
    grade->addWidget(fk_ProdutoLoteRegistroStatus, 1, 0);
    grade->addWidget(DataGarantia, 1, 1);
    grade->addWidget(FK_VENDEDOR, 2, 0, 1, 2);
    grade->addWidget(OBSERVACAO, 3, 0, 1, 3);
    grade->setColumnStretch(2, 1);
    esquerda->addWidget(pnEdicao, 1);

    auto* barra = new QHBoxLayout;
    lbDisponiveis = new QLabel(pnlEdit);
    lbDisponiveis->setObjectName(QStringLiteral("lbDisponiveis"));
    lbUtilizados = new QLabel(pnlEdit);
    lbUtilizados->setObjectName(QStringLiteral("lbUtilizados"));
    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, pnlEdit);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    btnExcluir = botao("btnExcluir", QString::fromUtf8("Excluir Não Utilizados"));
    btnGeraSeq = botao("btnGeraSeq", QString::fromUtf8("Gerar Sequência"));
    btnAtribuir = botao("btnAtribuir", QStringLiteral("Atribuir Vendedor"));
    BtnContaReg = botao("BtnContaReg", QStringLiteral("Verificar Reg"));
    barra->setContentsMargins(4, 0, 4, 0);
    barra->addWidget(lbDisponiveis);
    barra->addWidget(lbUtilizados);
    barra->addStretch(1);
    for (QPushButton* b : {btnExcluir, btnGeraSeq, btnAtribuir, BtnContaReg})
        barra->addWidget(b);
    esquerda->addLayout(barra);
    painel->addLayout(esquerda, 3);

    auto* imagens = new QWidget(pnlEdit);
    imagens->setObjectName(QStringLiteral("pnImagens"));
    imagens->setLayout(new QVBoxLayout);
    imagens->layout()->setContentsMargins(0, 0, 0, 0);
    fraImagens = new TfraGrupoLoteRegistroImagens(imagens);
    painel->addWidget(imagens, 2);

    fglr::Liga(btnExcluir, this, [this] { ExcluirNaoUtilizados(); });
    fglr::Liga(btnGeraSeq, this, [this] { btnGeraSeqClick(); });
    fglr::Liga(btnAtribuir, this, [this] { btnAtribuirClick(); });
    fglr::Liga(BtnContaReg, this, [this] { ContaRegistros(); });
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfraGrupoLoteRegistro::~TfraGrupoLoteRegistro()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

void TfraGrupoLoteRegistro::AfterSetBusiness()
{
    auto* registros = qobject_cast<TGrupoLoteRegistro*>(Business());
    if (registros)
        fraImagens->SetBusiness(registros->Imagens(), registros->GetInternalDataSet());
}

void TfraGrupoLoteRegistro::AtualizaPainel()
{
    const TDataSetState estado = ds->State();
    const bool habilita = (estado == dsInsert || estado == dsEdit) && m_podeEditar;
    pnEdicao->setEnabled(habilita);
    if (habilita && Registro->isVisible())
        Registro->setFocus();
    if (AoMudarEstado)
        AoMudarEstado();
}

qint64 TfraGrupoLoteRegistro::GrupoProduto() const
{
    TBusiness* lote = Business() ? Business()->GetParentBusiness() : nullptr;
    if (!lote || !lote->Active() || lote->IsEmpty() || lote->IsFieldNull(TGrupoLote::fk_GrupoProd))
        return 0;
    return lote->GetFieldAsLargeInt(TGrupoLote::fk_GrupoProd);
}

qint64 TfraGrupoLoteRegistro::ChaveAtual() const
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return 0;
    return dados->FieldByName(fglr::kChave)->AsLargeInt();
}

QSet<QString> TfraGrupoLoteRegistro::RegistrosEmMemoria(bool excetoAtual) const
{
    QSet<QString> registros;
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active())
        return registros;
    const int campo = dados->FieldByName(fglr::kRegistro)->Index();
    const int atual = excetoAtual ? dados->RecNo() - 1 : -1;
    const int linhas = dados->RecordCount();
    registros.reserve(linhas);
    for (int linha = 0; linha < linhas; ++linha)
        if (linha != atual)
            registros.insert(dados->ValueAt(linha, campo).toString());
    return registros;
}

void TfraGrupoLoteRegistro::Duplicado(const QString& registro)
{
    if (Registro->isVisible() && Registro->isEnabled())
        Registro->setFocus();
    Mensagem(QStringLiteral("Erro! Esse número [") + registro + QString::fromUtf8("] de Lote (Grupo) já existe!"), 0);
    throw EKxAbort();
}

void TfraGrupoLoteRegistro::ConfereDuplicado(const QString& registro)
{
    const qint64 grupo = GrupoProduto();
    if (grupo <= 0)
        throw EKxError(QStringLiteral("-Informe o Grupo de Produtos do lote antes dos registros."));
    // The rows of this lot group as they stand on screen, saved or not; the
    // other lot groups of the product group as stored.
    if (RegistrosEmMemoria(true).contains(registro) ||
        TGrProdutoDAO::SqlRegistroOutrosLotes(registro, grupo, GrupoLote).PrimeiroValor().isValid())
        Duplicado(registro);
}

void TfraGrupoLoteRegistro::GeraSequencia(const QString& sigla, const QString& inicial, const QString& final)
{
    const qint64 de = fglr::Inteiro(inicial);
    const qint64 ate = fglr::Inteiro(final);
    if (de >= ate)
        return;
    TBusiness* registros = Business();
    TKxClientDataSet* dados = DataSetItens();
    if (!registros || !dados || !dados->Active())
        return;
    const qint64 grupo = GrupoProduto();
    if (grupo <= 0)
        throw EKxError(QStringLiteral("-Informe o Grupo de Produtos do lote antes dos registros."));
    if (registros->IsEditing())
        registros->Post();
    // One look at the other lot groups for the whole run.
    QSet<QString> tomados = RegistrosEmMemoria(false);
    {
        std::unique_ptr<TKxDataSet> outros = TGrProdutoDAO::SqlRegistrosOutrosLotes(sigla, grupo, GrupoLote).CriaQuery();
        outros->Open();
        TKxField* campo = outros->Fields(0);
        for (outros->First(); !outros->Eof(); outros->Next())
            tomados.insert(campo->AsString());
    }
    const TSequenciaRegistros sequencia =
        TSequenciaRegistros::Gera(sigla, de, ate, [&tomados](const QString& r) { return tomados.contains(r); });
    dados->DisableControls();
    try {
        for (const QString& registro : sequencia.Registros) {
            registros->Append();
            if (GrupoLote > 0)
                registros->SetFieldAsInteger(TGrupoLoteRegistro::fk_GrupoLote, GrupoLote);
            registros->SetFieldAsString(TGrupoLoteRegistro::Registro, registro);
            registros->SetFieldAsInteger(TGrupoLoteRegistro::fk_produtoLoteRegistroStatus, StatusEmEstoque);
            registros->SetFieldAsString(TGrupoLoteRegistro::Descricao, TSequenciaRegistros::Descricao(registro));
            registros->Post();
        }
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    AtualizaPainel();
    if (!sequencia.Duplicado.isEmpty())
        Duplicado(sequencia.Duplicado);
}

void TfraGrupoLoteRegistro::btnGeraSeqClick()
{
    QString sigla;
    QString inicial = QStringLiteral("0");
    QString final = QStringLiteral("0");
    if (!PedeSequencia || !PedeSequencia(sigla, inicial, final))
        return;
    GeraSequencia(sigla, inicial, final);
}

void TfraGrupoLoteRegistro::ExcluirNaoUtilizados()
{
    TBusiness* registros = Business();
    TKxClientDataSet* dados = DataSetItens();
    if (!registros || !dados || !dados->Active())
        return;
    if (Pergunta(QString::fromUtf8("Confirma a exclusão de todos os Registros que estejam EM ESTOQUE?\r\n"
                                   "(Apenas da Data acima!)")) != IDYES)
        return;
    if (registros->IsEditing())
        registros->Post();
    dados->DisableControls();
    try {
        registros->First();
        while (!registros->Eof()) {
            if (registros->GetFieldAsInteger(TGrupoLoteRegistro::fk_produtoLoteRegistroStatus) == StatusEmEstoque)
                registros->Delete();
            else
                registros->Next();
        }
        registros->First();
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    AtualizaPainel();
    // A lot group never saved has nothing stored to delete: its rows simply go.
    TBusiness* lote = registros->GetParentBusiness();
    const bool loteGravado = lote && lote->GetInternalDataSet() && lote->GetInternalDataSet()->State() != dsInsert;
    if (loteGravado) {
        TKxTransacao transacao(GetDefaultConnection());
        registros->ApplyUpdates(0);
        transacao.Commit();
    }
    ContaRegistros();
}

void TfraGrupoLoteRegistro::AtribuiVendedor(const QVariant& anterior, int quantidade)
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    if (dados->State() == dsEdit || dados->State() == dsInsert)
        dados->Post();
    const TKxBookmark atual = dados->GetBookmark();
    const QVariant vendedor = dados->FieldByName(fglr::kVendedor)->Value();
    dados->DisableControls();
    try {
        int contador = 1;
        while (!dados->Eof() && contador < quantidade) {
            TKxField* campo = dados->FieldByName(fglr::kVendedor);
            if (campo->IsNull() && dados->FieldByName(fglr::kStatus)->AsInteger() != StatusForaDoEstoque) {
                dados->Edit();
                campo->SetValue(vendedor);
                dados->Post();
                ++contador;
            }
            dados->Next();
        }
        dados->GotoBookmark(atual);
        // The row the dialog wrote the seller into keeps the seller it had; one
        // that left the stock receives none.
        const bool tinha = anterior.isValid() && !anterior.isNull();
        if (tinha || dados->FieldByName(fglr::kStatus)->AsInteger() == StatusForaDoEstoque) {
            dados->Edit();
            dados->FieldByName(fglr::kVendedor)->SetValue(tinha ? anterior : QVariant());
            dados->Post();
        }
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
}

void TfraGrupoLoteRegistro::btnAtribuirClick()
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    TfrmBuscaVendedor busca(window());
    busca.FK_VENDEDORORCAMENTO->SetLocateWhere(fglr::kOndeVendedor);
    busca.FK_VENDEDORORCAMENTO->SetDataField(fglr::kVendedor);
    busca.FK_VENDEDORORCAMENTO->SetDataSource(ds);
    busca.pnRegistros->show();
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
    const QVariant anterior = dados->FieldByName(fglr::kVendedor)->Value();
    if (!ExecutaBuscaVendedor || !ExecutaBuscaVendedor(busca)) {
        dados->Cancel();
        return;
    }
    Mensagem(QString::fromUtf8("Atenção! Registros que já possuem vendedor e/ou com status [Fora Do Estoque] não "
                               "serão afetados!"),
             0);
    AtribuiVendedor(anterior, int(fglr::Inteiro(busca.enRegistros->text())));
}

void TfraGrupoLoteRegistro::ContaRegistros()
{
    TKxClientDataSet* dados = DataSetItens();
    m_disponiveis = 0;
    m_utilizados = 0;
    if (dados && dados->Active()) {
        const bool porStatus =
            GetConfigGeral()->GetValue(QStringLiteral("UsarVincImagens")).toString().trimmed() == QLatin1String("1");
        const int status = dados->FieldByName(fglr::kStatus)->Index();
        const int vendedor = dados->FieldByName(fglr::kVendedor)->Index();
        for (int linha = 0; linha < dados->RecordCount(); ++linha) {
            const bool disponivel = porStatus ? dados->ValueAt(linha, status).toInt() == StatusEmEstoque
                                              : dados->ValueAt(linha, vendedor).isNull();
            ++(disponivel ? m_disponiveis : m_utilizados);
        }
        if (!dados->IsEmpty() && dados->State() == dsBrowse)
            dados->First();
    }
    lbDisponiveis->setText(QString::number(m_disponiveis) + QString::fromUtf8(" Registros disponíveis"));
    lbUtilizados->setText(QString::number(m_utilizados) + QStringLiteral(" Registros utilizados"));
}

QString TfraGrupoLoteRegistro::NomeVendedor(const QVariant& chave)
{
    if (chave.isNull() || !chave.isValid())
        return QString();
    const qint64 codigo = chave.toLongLong();
    auto it = m_nomes.constFind(codigo);
    if (it != m_nomes.constEnd())
        return it.value();
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIFOR");
    comando.Params = {{QStringLiteral("CLIFOR"), codigo}};
    const QString nome = comando.PrimeiroValor().toString().trimmed();
    m_nomes.insert(codigo, nome);
    return nome;
}

void TfraGrupoLoteRegistro::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TKxClientDataSet* dados = DataSetItens();
    const bool foraDoEstoque = dados && dados->Active() && !dados->IsEmpty() &&
                               dados->FieldByName(fglr::kStatus)->AsInteger() == StatusForaDoEstoque;
    switch (operation) {
    case kxNavNovo:
        m_podeEditar = true;
        break;
    case kxNavEditar:
        m_podeEditar = !foraDoEstoque;
        if (foraDoEstoque)
            Mensagem(QString::fromUtf8("Não é possível alterar um registro [Fora Do Estoque]!\r\n"
                                       "Alterar as imagens, é permitido."),
                     0);
        break;
    case kxNavDeletar:
        TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
        if (!trap)
            return;
        if (foraDoEstoque) {
            Mensagem(QString::fromUtf8("O status [Fora do Estoque] não pode mais ser excluído!"), 0);
            m_podeEditar = false;
            trap = false;
        }
        return;
    case kxNavGravar:
        m_podeEditar = false;
        if (dados && dados->Active() && !dados->IsEmpty())
            ConfereDuplicado(dados->FieldByName(fglr::kRegistro)->AsString());
        break;
    default:
        break;
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TfraGrupoLoteRegistro::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    TBusiness* registros = Business();
    if (operation == kxNavNovo && registros && registros->IsEditing()) {
        if (GrupoLote > 0)
            registros->SetFieldAsInteger(TGrupoLoteRegistro::fk_GrupoLote, GrupoLote);
        registros->SetFieldAsInteger(TGrupoLoteRegistro::fk_produtoLoteRegistroStatus, StatusEmEstoque);
    }
    if (operation == kxNavDeletar || operation == kxNavGravar)
        ContaRegistros();
    AtualizaPainel();
}
