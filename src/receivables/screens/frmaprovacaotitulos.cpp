#include "frmaprovacaotitulos.h"

#include "cpagdao.h"
#include "cpaghandle.h"

#include "dm.h"
#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "sqlcomando.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace frmaprovacaotitulos {

constexpr TFrmAprovacaoTitulos::TEtapa kEtapas[] = {
    {"actAprovaTitulo", "Aprovação de Titulos - Alçada", 23, 25},
    {"actAprovacaoFiscal", "Aprovação de Titulos - Fiscal", 25, 24},
    {"actAprovacaoControladoria", "Aprovação de Titulos - Controladoria", 24, 1},
};

// A user name as a file-name part: letters, digits, "-" and "_" only.
QString NomeSeguro(const QString& nome)
{
    QString seguro;
    for (const QChar c : nome.trimmed())
        seguro += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return seguro;
}

} // namespace frmaprovacaotitulos

namespace fat = frmaprovacaotitulos;

TFrmAprovacaoTitulos::TEtapa TFrmAprovacaoTitulos::EtapaDaAcao(const QString& acao)
{
    for (const TEtapa& etapa : fat::kEtapas)
        if (acao.compare(QLatin1String(etapa.Acao), Qt::CaseInsensitive) == 0)
            return etapa;
    return fat::kEtapas[0];
}

TFrmAprovacaoTitulos::TFrmAprovacaoTitulos(QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_etapa(fat::kEtapas[0])
    , m_titulos(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("FrmAprovacaoTitulos"));
    SetCaption(QString::fromUtf8(m_etapa.Legenda));
    resize(1000, 560);
    m_ds = new TKxDataSource(this);
    auto* layout = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar por"), this));
    CbBusca = new QComboBox(this);
    CbBusca->setObjectName(QStringLiteral("CbBusca"));
    EdtBusca = new QLineEdit(this);
    EdtBusca->setObjectName(QStringLiteral("EdtBusca"));
    CkbTodos = new QCheckBox(QStringLiteral("Marcar Todos"), this);
    CkbTodos->setObjectName(QStringLiteral("CkbTodos"));
    busca->addWidget(CbBusca);
    busca->addWidget(EdtBusca, 1);
    busca->addWidget(CkbTodos);
    layout->addLayout(busca);
    DbgTitulos = new TKxDbGrid(this);
    DbgTitulos->setObjectName(QStringLiteral("DbgTitulos"));
    DbgTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgTitulos->SetDataSource(m_ds);
    DbgTitulos->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DbgTitulos, 1);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    BtnAprovar = new QPushButton(QStringLiteral("Aprovar"), this);
    BtnAprovar->setObjectName(QStringLiteral("BtnAprovar"));
    barra->addWidget(BtnAprovar);
    layout->addLayout(barra);

    connect(CbBusca, &QComboBox::currentIndexChanged, this, [this] { KxProtege([this] { CbBuscaChange(); }); });
    connect(EdtBusca, &QLineEdit::textChanged, this, [this] {
        KxProtege([this] {
            if (m_titulos->Active())
                m_titulos->Refresh();
        });
    });
    connect(CkbTodos, &QCheckBox::clicked, this, [this] { KxProtege([this] { CkbTodosClick(); }); });
    connect(BtnAprovar, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnAprovarClick(); }); });
    DbgTitulos->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { DbgTitulosDblClick(); }); };
    connect(DbgTitulos, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Salvar"), this, [this] { KxProtege([this] { Salvar1Click(); }); });
        menu.exec(QCursor::pos());
    });
    // The find box narrows the list to the rows whose chosen field holds the text.
    m_titulos->OnFilterRecord = [this](TKxClientDataSet* dados) {
        const QString texto = EdtBusca->text().trimmed();
        const QString campo = CbBusca->currentData().toString();
        if (texto.isEmpty() || campo.isEmpty())
            return true;
        TKxField* field = dados->FindField(campo);
        return !field || field->AsString().contains(texto, Qt::CaseInsensitive);
    };
}

TFrmAprovacaoTitulos::~TFrmAprovacaoTitulos()
{
    DbgTitulos->OnDblClick = nullptr;
    m_ds->SetDataSet(nullptr);
}

void TFrmAprovacaoTitulos::FormCreate()
{
    TFormPadraoGeral::FormCreate();
}

void TFrmAprovacaoTitulos::FormShow()
{
    const bool primeira = PrimeiraExibicao();
    TFormPadraoGeral::FormShow();
    if (!primeira)
        return;
    m_etapa = EtapaDaAcao(Acao() ? Acao()->objectName() : QString());
    SetCaption(QString::fromUtf8(m_etapa.Legenda));
    KxProtege([this] {
        AbreTitulos();
        CarregaColunas();
    });
}

void TFrmAprovacaoTitulos::AbreTitulos()
{
    m_ds->SetDataSet(nullptr);
    m_titulos->Close();
    TCPagDAO::SqlTitulosAprovacao(m_etapa.Situacao).AplicaEm(m_titulos.get());
    m_titulos->Open();
    m_titulos->SetFiltered(true);
    m_ds->SetDataSet(m_titulos.get());
    const bool primeira = DbgTitulos->Columns().isEmpty();
    DbgTitulos->Rebind();
    if (primeira) {
        DbgTitulos->SetCheckField(true);
        DbgTitulos->RebuildColumns();
        if (TKxDbGridColumn* primeiraColuna = DbgTitulos->Columns().data())
            primeiraColuna->Title = QStringLiteral("Seleciona");
        DbgTitulos->ColumnsChanged();
        // The search offers the grid's fields after the tick column.
        const QSignalBlocker bloqueio(CbBusca);
        CbBusca->clear();
        for (const TKxDbGridColumn& coluna : DbgTitulos->Columns())
            if (!coluna.IsCheck())
                CbBusca->addItem(coluna.FieldName, coluna.FieldName);
        CbBusca->setCurrentIndex(0);
    }
}

void TFrmAprovacaoTitulos::CbBuscaChange()
{
    EdtBusca->clear();
    if (EdtBusca->isVisible())
        EdtBusca->setFocus();
}

void TFrmAprovacaoTitulos::CkbTodosClick()
{
    if (!m_titulos->Active())
        return;
    m_titulos->DisableControls();
    DbgTitulos->SelectAllRows(CkbTodos->isChecked());
    m_titulos->EnableControls();
}

void TFrmAprovacaoTitulos::DbgTitulosDblClick()
{
    if (!m_titulos->Active() || m_titulos->IsEmpty() || !TScreenRegistry::IsRegistered(QStringLiteral("TmanCPag")))
        return;
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actFinPagTitulos")) : nullptr;
    if (!acao)
        return;
    DM()->MsgStack()->Push(nullptr, QStringLiteral("manCPag"),
                           {QStringLiteral("ConsultaCPagar"), m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt()});
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        throw;
    }
    acao->setToolTip(QString());
}

void TFrmAprovacaoTitulos::BtnAprovarClick()
{
    if (!m_titulos->Active() || DbgTitulos->SelectedCount() == 0)
        return;
    if (Pergunta(QStringLiteral("Confirma a Aprovação do(s) Titulo(s) Selecionado(s) ?")) != IDYES)
        return;
    QList<qint64> titulos;
    for (TKxBookmark marca : DbgTitulos->SelectedBookmarks()) {
        if (!m_titulos->BookmarkValid(marca))
            continue;
        m_titulos->GotoBookmark(marca);
        titulos << m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
    }
    // Each title is saved on its own: a failure stops the loop and those
    // approved before it stay approved; the list is read again either way.
    try {
        for (qint64 titulo : std::as_const(titulos))
            TCPagHandle::AtualizaSituacao(titulo, m_etapa.Proxima, QStringLiteral("Situação do Titulo alterada"));
    } catch (...) {
        AbreTitulos();
        throw;
    }
    DbgTitulos->SelectAllRows(false);
    CkbTodos->setChecked(false);
    AbreTitulos();
}

QString TFrmAprovacaoTitulos::ArquivoColunas()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(pasta).filePath(QStringLiteral("FrmAprovacao_") +
                                fat::NomeSeguro(RunTimeSession()->GetERPInfo()->NomeCooperador) +
                                QStringLiteral(".cfg"));
}

void TFrmAprovacaoTitulos::Salvar1Click()
{
    const QString arquivo = ArquivoColunas();
    DbgTitulos->StoreWidths();
    QByteArray texto;
    for (const TKxDbGridColumn& coluna : DbgTitulos->Columns())
        texto += coluna.FieldName.toUtf8() + ';' + QByteArray::number(coluna.Width) + ';' +
                 (coluna.Visible ? "1" : "0") + '\n';
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(texto) != texto.size() || !saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}

void TFrmAprovacaoTitulos::CarregaColunas()
{
    QFile entrada(ArquivoColunas());
    if (!entrada.open(QIODevice::ReadOnly))
        return;
    // The columns the file names come first, in its order; a column it does
    // not know keeps its place after them, and a name the grid lacks is ignored.
    QVector<TKxDbGridColumn> antigas = DbgTitulos->Columns();
    QVector<TKxDbGridColumn> novas;
    for (const QByteArray& linha : entrada.readAll().split('\n')) {
        const QList<QByteArray> partes = linha.trimmed().split(';');
        if (partes.size() != 3)
            continue;
        const QString campo = QString::fromUtf8(partes[0]);
        for (int i = 0; i < antigas.size(); ++i) {
            if (antigas[i].FieldName.compare(campo, Qt::CaseInsensitive) != 0)
                continue;
            TKxDbGridColumn coluna = antigas.takeAt(i);
            bool ok = false;
            const int largura = partes[1].toInt(&ok);
            if (ok && largura > 0 && largura < 5000)
                coluna.Width = largura;
            coluna.Visible = coluna.IsCheck() || partes[2] != "0";
            novas << coluna;
            break;
        }
    }
    DbgTitulos->Columns() = novas + antigas;
    DbgTitulos->ColumnsChanged();
}
