#include "frmenviacobrancalis.h"

#include "cobrancatelas.h"
#include "crecdao.h"

#include "chequeterceirotelas.h"
#include "cliforgeneric.h"
#include "discadorlishandle.h"
#include "empresa.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmemo.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<TDiscagem(const QString& fone)> TFrmEnviaCobrancaLis::Disca;

TFrmEnviaCobrancaLis::TFrmEnviaCobrancaLis(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmEnviaCobrancaLis"));
    setWindowTitle(QStringLiteral("Titulos em Atraso / LisPBX"));
    resize(780, 520);
    m_ds = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Titulos em Atraso para cobrança Via LisPBX"));
    Label2->setText(QStringLiteral("Esta opção envia o comando de discagem ao LisPBX, para que ele faça a ligação "
                                   "para o Cliente em Débito. "));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* campos = new QFormLayout;
    EdtDiasAtraso = new QLineEdit(QStringLiteral("0"), tsBegin);
    EdtDiasAtraso->setObjectName(QStringLiteral("EdtDiasAtraso"));
    EdtOperadora = new QLineEdit(tsBegin);
    EdtOperadora->setObjectName(QStringLiteral("EdtOperadora"));
    campos->addRow(QStringLiteral("Dias de atraso"), EdtDiasAtraso);
    campos->addRow(QStringLiteral("Operadora Interurbano "), EdtOperadora);
    inicio->addLayout(campos);
    inicio->addStretch(1);
    // Both stay hidden, as the screen has always had them.
    for (QLineEdit* edit : {EdtDiasAtraso, EdtOperadora}) {
        edit->hide();
        campos->labelForField(edit)->hide();
    }

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const cobrancatelas::TPaginaTitulos pagina = cobrancatelas::CriaPaginaTitulos(
        Pages, QStringLiteral("Titulos em Atraso"), m_ds,
        {coluna(QStringLiteral("NUMDOCTO"), QStringLiteral("Num. Docto"), 90),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 240),
         coluna(QStringLiteral("VALORPARCELA"), QStringLiteral("Valor"), 90),
         coluna(QStringLiteral("DTPREVISAOREC"), QStringLiteral("Vencimento"), 90),
         coluna(QStringLiteral("ATRASO"), QStringLiteral("Dias Atraso"), 80)},
        QStringLiteral("Todos"));
    TbsTitulos = pagina.Pagina;
    DbgTitulos = pagina.Grade;
    CkbTodos = pagina.Todos;
    vMemo = cobrancatelas::CriaPaginaLog(Pages, QStringLiteral("Enviando solicitação de Discagem ao LisPbx"),
                                         &TbsDiscar);
}

TFrmEnviaCobrancaLis::~TFrmEnviaCobrancaLis()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmEnviaCobrancaLis::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    m_titulos = TCRecDAO::SqlTitulosAtraso(empresa).CriaQuery();
    m_titulos->Open();
    m_criado = true;
}

void TFrmEnviaCobrancaLis::PaginaExibida(QWidget* sheet)
{
    if (!m_criado)
        return;
    if (sheet == TbsTitulos)
        chequeterceirotelas::Protegido([this] { TbsTitulosShow(); });
    else if (sheet == TbsDiscar)
        chequeterceirotelas::Protegido([this] { TbsDiscarShow(); });
}

void TFrmEnviaCobrancaLis::TbsTitulosShow()
{
    const int dias = EdtDiasAtraso->text().trimmed().toInt();
    m_titulos->SetFiltered(false);
    m_titulos->OnFilterRecord = nullptr;
    if (dias > 0) {
        m_titulos->OnFilterRecord = [dias](TKxClientDataSet* d) {
            return d->FieldByName(QStringLiteral("ATRASO"))->AsInteger() >= dias;
        };
        m_titulos->SetFiltered(true);
    }
    m_titulos->First();
    cobrancatelas::MostraLista(DbgTitulos, m_ds, m_titulos.get());
    CkbTodos->setChecked(false);
}

void TFrmEnviaCobrancaLis::TbsDiscarShow()
{
    vMemo->clear();
    std::unique_ptr<TDiscadorLisHandle> discador;
    const auto disca = [&discador](const QString& fone) {
        if (Disca)
            return Disca(fone);
        if (!discador)
            discador = std::make_unique<TDiscadorLisHandle>();
        return discador->DiscaParaURA(fone);
    };
    // A missing setting stops every call alike: said once, not per title.
    bool configuracaoAvisada = false;
    for (TKxBookmark marca : cobrancatelas::MarcadasEmOrdem(DbgTitulos)) {
        m_titulos->GotoBookmark(marca);
        TCliForGeneric cliente;
        cliente.LoadByPk(m_titulos->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt());
        const QString nome = cliente.GetFieldAsString(TCliForGeneric::nome).trimmed();
        const QString fone = cliente.GetFieldAsString(TCliForGeneric::fone).trimmed();
        if (fone.isEmpty()) {
            vMemo->appendPlainText(QStringLiteral("Telefone não definico para o Cliente: ") + nome);
            continue;
        }
        const TDiscagem discagem = disca(fone);
        if (discagem.Atendeu) {
            vMemo->appendPlainText(QStringLiteral("Chamada encaminhada para o Cliente: ") + nome
                                   + QStringLiteral(", no numero: ") + fone);
        } else if (discagem.FaltaConfiguracao) {
            if (!configuracaoAvisada)
                vMemo->appendPlainText(discagem.Motivo);
            configuracaoAvisada = true;
        } else {
            vMemo->appendPlainText(QStringLiteral("Chamada não encaminhada para o Cliente: ") + nome
                                   + QStringLiteral(", no numero: ") + fone + QStringLiteral(" - ") + discagem.Motivo);
        }
    }
}
