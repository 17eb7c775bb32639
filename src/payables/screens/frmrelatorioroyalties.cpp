#include "frmrelatorioroyalties.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "relatorioroyaltieshandle.h"
#include "royaltieshandle.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmrelatorioroyalties {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

}  // namespace frmrelatorioroyalties

TFrmRelatorioRoyalties::TFrmRelatorioRoyalties(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    using namespace frmrelatorioroyalties;
    setObjectName(QStringLiteral("FrmRelatorioRoyalties"));
    setWindowTitle(QStringLiteral("Royalties"));
    resize(620, 460);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Parâmetros"));
    Label2->setText(QStringLiteral("Informe o período, o licenciador e o processo."));
    auto* campos = new QFormLayout;
    edtDataInicial = Data(tsBegin, "edtDataInicial");
    edtDataFinal = Data(tsBegin, "edtDataFinal");
    edtDataBase = Data(tsBegin, "edtDataBase");
    edtDolar = new QLineEdit(tsBegin);
    edtDolar->setObjectName(QStringLiteral("edtDolar"));
    edtDolar->setMaxLength(7);
    chkTodos = new QCheckBox(QStringLiteral("Todos"), tsBegin);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    chkTodos->setChecked(true);
    cbLicenciador = new QComboBox(tsBegin);
    cbLicenciador->setObjectName(QStringLiteral("cbLicenciador"));
    cbLicenciador->setEnabled(false);
    cbProcesso = new QComboBox(tsBegin);
    cbProcesso->setObjectName(QStringLiteral("cbProcesso"));
    cbProcesso->addItems({QStringLiteral("Imprime Relatório"), QStringLiteral("Gera Títulos")});
    cbProcesso->setCurrentIndex(-1);
    cbApropriacao = new QComboBox(tsBegin);
    cbApropriacao->setObjectName(QStringLiteral("cbApropriacao"));
    cbApropriacao->setEnabled(false);
    campos->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    campos->addRow(QStringLiteral("Data Final"), edtDataFinal);
    campos->addRow(QStringLiteral("Data Base"), edtDataBase);
    campos->addRow(QStringLiteral("Dolar"), edtDolar);
    campos->addRow(QString(), chkTodos);
    campos->addRow(QStringLiteral("Licenciador"), cbLicenciador);
    campos->addRow(QStringLiteral("Processo"), cbProcesso);
    campos->addRow(QStringLiteral("Apropriação"), cbApropriacao);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(campos);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);

    tsResultado = new QWidget(Pages);
    tsResultado->setObjectName(QStringLiteral("tsResultado"));
    auto* coluna = new QVBoxLayout(tsResultado);
    lblResultado = new QLabel(tsResultado);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    coluna->addWidget(lblResultado);
    coluna->addStretch(1);
    Pages->addTab(tsResultado, QStringLiteral("Resultado"));
    SetPaginas({tsBegin, tsResultado});

    connect(chkTodos, &QCheckBox::toggled, this, [this](bool todos) {
        cbLicenciador->setEnabled(!todos);
        if (todos)
            cbLicenciador->setCurrentIndex(-1);
        else
            cbLicenciador->setFocus();
    });
    connect(cbProcesso, &QComboBox::currentIndexChanged, this,
            [this](int indice) { cbApropriacao->setEnabled(indice == 1); });
    connect(cbLicenciador, &QComboBox::activated, this, [this] { PropoeDataInicial(); });
    connect(cbApropriacao, &QComboBox::activated, this, [this] { PropoeDataInicial(); });
}

TFrmRelatorioRoyalties::~TFrmRelatorioRoyalties() = default;

void TFrmRelatorioRoyalties::CarregaListas()
{
    TKxConnection* c = GetDefaultConnection();
    cbLicenciador->clear();
    for (const kxsql::TRow& linha :
         kxsql::Select(c, QStringLiteral("SELECT c.PK_CLIFOR, c.NOME FROM ALLCLIFOR c WHERE c.RECEITADESPESA = 'D' "
                                         "AND c.PK_CLIFOR IN (SELECT FK_CLIFOR FROM PRODUTOROYALTIES) ORDER BY c.NOME")))
        cbLicenciador->addItem(linha[1].toString().trimmed(), linha[0]);
    cbLicenciador->setCurrentIndex(-1);
    cbApropriacao->clear();
    for (const kxsql::TRow& linha : kxsql::Select(
             c, QStringLiteral("SELECT PK_APROPFINAN, APELIDO, DESCRICAO FROM FINAPROPFINAN ORDER BY DESCRICAO")))
        cbApropriacao->addItem(linha[1].toString().trimmed() + QStringLiteral(" - ") + linha[2].toString().trimmed(),
                               linha[0]);
    cbApropriacao->setCurrentIndex(-1);
}

void TFrmRelatorioRoyalties::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    const QDate hoje = GetDefaultConnection()->DATE();
    for (QDateEdit* data : {edtDataInicial, edtDataFinal, edtDataBase})
        data->setDate(hoje);
    KxProtege([&] {
        CarregaListas();
    });
}

void TFrmRelatorioRoyalties::PropoeDataInicial()
{
    if (chkTodos->isChecked() || cbLicenciador->currentIndex() < 0)
        return;
    const QDate ultimo = TRoyaltiesHandle::UltimoPeriodoProcessado(cbLicenciador->currentData().toLongLong());
    edtDataInicial->setDate(ultimo.isValid() ? ultimo : GetDefaultConnection()->DATE());
}

bool TFrmRelatorioRoyalties::Recusa(const QString& mensagem, QWidget* campo)
{
    Mensagem(mensagem);
    Navega(1);
    campo->setFocus();
    return false;
}

bool TFrmRelatorioRoyalties::Processa()
{
    lblResultado->clear();
    if (cbProcesso->currentIndex() < 0)
        return Recusa(QStringLiteral("Selecione um processo."), cbProcesso);
    TKxDecimal dolar;
    if (!TKxDecimal::TryParse(edtDolar->text().trimmed(), &dolar) || dolar.Sign() <= 0)
        return Recusa(QStringLiteral("Dolar é uma informação obrigatória."), edtDolar);
    if (edtDataInicial->date() > edtDataFinal->date())
        return Recusa(QStringLiteral("Data final não pode ser menor que a data inicial."), edtDataInicial);
    const bool geraTitulos = cbProcesso->currentIndex() == 1;
    if (geraTitulos && cbApropriacao->currentIndex() < 0)
        return Recusa(QStringLiteral("Selecione uma apropriação."), cbApropriacao);
    const qint64 licenciador =
        chkTodos->isChecked() || cbLicenciador->currentIndex() < 0 ? 0 : cbLicenciador->currentData().toLongLong();
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!geraTitulos) {
        TRelatorioRoyaltiesHandle relatorio;
        relatorio.DataInicio = edtDataInicial->date();
        relatorio.DataFim = edtDataFinal->date();
        relatorio.Licenciador = licenciador;
        relatorio.Dolar = dolar;
        relatorio.Empresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
        relatorio.NomeEmpresa = empresa->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed();
        relatorio.Hoje = GetDefaultConnection()->DATE();
        relatorio.Execute();
    } else {
        const auto periodos =
            TRoyaltiesHandle::PeriodosProcessados(edtDataInicial->date(), edtDataFinal->date(), licenciador);
        if (!periodos.isEmpty())
            return Recusa(TRoyaltiesHandle::MensagemPeriodos(periodos), edtDataInicial);
        TRoyaltiesHandle::TParametros p;
        p.De = edtDataInicial->date();
        p.Ate = edtDataFinal->date();
        p.DataBase = edtDataBase->date();
        p.Licenciador = licenciador;
        p.Apropriacao = cbApropriacao->currentData().toInt();
        p.Empresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
        TRoyaltiesHandle::GeraTitulos(p);
    }
    lblResultado->setText(QStringLiteral("Processo finalizado."));
    return true;
}

void TFrmRelatorioRoyalties::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsResultado)
        return;
    KxProtege([&] {
        Processa();
    });
}
