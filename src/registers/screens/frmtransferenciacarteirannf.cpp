#include "frmtransferenciacarteirannf.h"

#include "checkacess.h"
#include "clientedao.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "sqlcomando.h"
#include "transferenciacarteirahandle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace frmtransferenciacarteira {

const char* const kOrigem = "PK_COOPERADORORIGEM";
const char* const kDestino = "PK_COOPERADORDESTINO";

TKxLocateCode* LookupCooperador(QWidget* parent, const char* nome, const QString& caption, TKxDataSource* fonte,
                                const char* campo)
{
    auto* lookup = new TKxLocateCode(parent);
    lookup->setObjectName(QString::fromLatin1(nome));
    lookup->SetCaption(caption);
    lookup->LocateTable = QStringLiteral("WFCOOPERADOR");
    lookup->SetLocateKeyField(QStringLiteral("PK_COOPERADOR"));
    lookup->SetLocateSearchFields(QStringLiteral("NOME"));
    lookup->SetLocateDisplayField(QStringLiteral("NOME"));
    lookup->SetDataSource(fonte);
    lookup->SetDataField(QString::fromLatin1(campo));
    return lookup;
}

// The transfer writes links: it asks for the right to add them.
bool PodeTransferir()
{
    TCheckAcess* acesso = CheckAcess();
    if (!acesso || !acesso->Ativo())
        return true;
    return acesso->TemAcesso(QStringLiteral("ACTTABGERCLITRANSFCARTEIRA"))
        && acesso->GetDireitos().left(1) == QLatin1String("1");
}

} // namespace frmtransferenciacarteira

TFrmTransferenciaCarteiraNNF::TFrmTransferenciaCarteiraNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_filtro(std::make_unique<TKxClientDataSet>())
{
    using namespace frmtransferenciacarteira;
    setObjectName(QStringLiteral("FrmTransferenciaCarteiraNNF"));
    setWindowTitle(QStringLiteral("Transferência de Carteira"));
    resize(760, 480);
    Label2->hide();

    for (const char* nome : {kOrigem, kDestino}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftInteger;
        m_filtro->FieldDefs().append(campo);
    }
    m_dsFiltro = new TKxDataSource(this);
    m_dsVinculos = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    auto* filtros = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!filtros)
        filtros = new QVBoxLayout(tsBegin);
    filtros->setContentsMargins(16, 28, 16, 8);
    filtros->setSpacing(24);
    lcCooperadorOrigem =
        LookupCooperador(tsBegin, "lcCooperadorOrigem", QStringLiteral("Cooperador Origem"), m_dsFiltro, kOrigem);
    lcCooperadorDestino =
        LookupCooperador(tsBegin, "lcCooperadorDestino", QStringLiteral("Cooperador Destino"), m_dsFiltro, kDestino);
    filtros->addWidget(lcCooperadorOrigem);
    filtros->addWidget(lcCooperadorDestino);
    filtros->addStretch(1);

    tsClientes = new QWidget;
    tsClientes->setObjectName(QStringLiteral("tsClientes"));
    Pages->addTab(tsClientes, QStringLiteral("Clientes/Pré-Clientes"));
    auto* clientes = new QVBoxLayout(tsClientes);
    grdVinculos = new TKxDbGrid(tsClientes);
    grdVinculos->setObjectName(QStringLiteral("grdVinculos"));
    grdVinculos->SetCheckField(true);
    clientes->addWidget(grdVinculos, 1);
    auto* botoes = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsClientes);
    btnMarcarTodos->setObjectName(QStringLiteral("btnMarcarTodos"));
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsClientes);
    btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch(1);
    clientes->addLayout(botoes);
    auto marca = [this](bool valor) {
        TKxDataSet* vinculos = m_vinculos.get();
        if (!vinculos || !vinculos->Active())
            return;
        const TKxBookmark atual = vinculos->GetBookmark();
        grdVinculos->SelectAllRows(valor);
        if (vinculos->BookmarkValid(atual))
            vinculos->GotoBookmark(atual);
    };
    connect(btnMarcarTodos, &QPushButton::clicked, this, [marca] { marca(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [marca] { marca(false); });

    tsProcesso = new QWidget;
    tsProcesso->setObjectName(QStringLiteral("tsProcesso"));
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));
    auto* processo = new QVBoxLayout(tsProcesso);
    lblConcluida = new QLabel(QStringLiteral("Transferência Concluída"), tsProcesso);
    lblConcluida->setObjectName(QStringLiteral("lblConcluida"));
    lblConcluida->setAlignment(Qt::AlignCenter);
    processo->addWidget(lblConcluida, 1);
}

TFrmTransferenciaCarteiraNNF::~TFrmTransferenciaCarteiraNNF()
{
    m_dsVinculos->SetDataSet(nullptr);
    m_dsFiltro->SetDataSet(nullptr);
}

void TFrmTransferenciaCarteiraNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro->SetDataSet(m_filtro.get());
    lcCooperadorOrigem->SetDataSource(m_dsFiltro);
    lcCooperadorDestino->SetDataSource(m_dsFiltro);
}

qint64 TFrmTransferenciaCarteiraNNF::Cooperador(const char* campo) const
{
    TKxField* field = m_filtro->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? 0 : field->AsLargeInt();
}

QStringList TFrmTransferenciaCarteiraNNF::Inconsistencias() const
{
    using namespace frmtransferenciacarteira;
    QStringList lista;
    if (Cooperador(kOrigem) <= 0)
        lista << QStringLiteral("Informe o Cooperador Origem.");
    if (Cooperador(kDestino) <= 0)
        lista << QStringLiteral("Informe o Cooperador Destino.");
    return lista;
}

void TFrmTransferenciaCarteiraNNF::AbreVinculos()
{
    using namespace frmtransferenciacarteira;
    TKxConnection* conexao = TKxConnection::GetDefault();
    const TSqlComando comando = TClienteDAO::SqlClientesVendedor(Cooperador(kOrigem), conexao->DATE());
    m_dsVinculos->SetDataSet(nullptr);
    m_vinculos = comando.CriaQuery();
    m_vinculos->Open();
    m_dsVinculos->SetDataSet(m_vinculos.get());
    grdVinculos->SetDataSource(m_dsVinculos);
}

bool TFrmTransferenciaCarteiraNNF::Transfere()
{
    using namespace frmtransferenciacarteira;
    if (!PodeTransferir()) {
        Mensagem(QStringLiteral("-Você não tem permissão para transferir carteiras."), 0);
        return false;
    }
    if (TTransferenciaCarteiraHandle::VendedorDoCooperador(Cooperador(kDestino)) == 0) {
        Mensagem(TTransferenciaCarteiraHandle::MensagemSemVendedor, 0);
        return false;
    }
    // The rows not ticked leave the grid's data, from the last to the first.
    const QVector<TKxBookmark> marcados = grdVinculos->SelectedBookmarks();
    m_vinculos->DisableControls();
    for (int linha = m_vinculos->RecordCount() - 1; linha >= 0; --linha) {
        const TKxBookmark marca = m_vinculos->BookmarkAt(linha);
        if (std::find(marcados.cbegin(), marcados.cend(), marca) != marcados.cend())
            continue;
        m_vinculos->GotoBookmark(marca);
        m_vinculos->Delete();
    }
    m_vinculos->EnableControls();
    TTransferenciaCarteiraHandle handle;
    handle.Vinculos = m_vinculos.get();
    handle.Transferir(Cooperador(kDestino));
    return true;
}

bool TFrmTransferenciaCarteiraNNF::PodeAvancar(QWidget* nextPage)
{
    using namespace frmtransferenciacarteira;
    try {
        if (nextPage == tsClientes) {
            if (m_filtro->State() == dsInsert || m_filtro->State() == dsEdit)
                m_filtro->Post();
            const QStringList lista = Inconsistencias();
            if (!lista.isEmpty()) {
                Mensagem(QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\r")
                             + lista.join(QLatin1Char('\r'))
                             + QStringLiteral("\rÉ necessário resolve-la(s) antes de continuar."),
                         0);
                return false;
            }
            if (TTransferenciaCarteiraHandle::VendedorDoCooperador(Cooperador(kDestino)) == 0) {
                Mensagem(TTransferenciaCarteiraHandle::MensagemSemVendedor, 0);
                return false;
            }
            AbreVinculos();
            return true;
        }
        if (nextPage == tsProcesso) {
            if (!m_vinculos || grdVinculos->SelectedCount() == 0) {
                Mensagem(QStringLiteral("Selecione ao menos um Cliente/Pré-Cliente."), 0);
                return false;
            }
            if (Pergunta(QStringLiteral("Confirma Operação ?")) != IDYES)
                return false;
            return Transfere();
        }
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TFrmTransferenciaCarteiraNNF::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    // Done is done: the parties moved are not offered again.
    if (sheet == tsProcesso)
        DesabilitaBotoes({bwVoltar, bwAvancar});
}
