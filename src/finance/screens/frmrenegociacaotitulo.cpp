#include "frmrenegociacaotitulo.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmrenegociacaotitulo {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace frmrenegociacaotitulo

TFrmRenegociacaoTitulo::TFrmRenegociacaoTitulo(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
}

TFrmRenegociacaoTitulo::~TFrmRenegociacaoTitulo() = default;

void TFrmRenegociacaoTitulo::MostraErro(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

TKxDecimal TFrmRenegociacaoTitulo::LeValor(const QString& texto)
{
    TKxDecimal valor(0, 2);
    QString limpo = texto.trimmed();
    limpo.remove(QLatin1Char('.'));
    if (!limpo.isEmpty() && !TKxDecimal::TryParse(limpo, &valor))
        throw EKxError(QString::fromUtf8("-Valor inválido: ") + texto);
    return valor;
}

QString TFrmRenegociacaoTitulo::Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
}

int TFrmRenegociacaoTitulo::Inteiro(QLineEdit* edit, bool* ok)
{
    return edit->text().trimmed().toInt(ok);
}

QLineEdit* TFrmRenegociacaoTitulo::Campo(QWidget* pai, QGridLayout* grid, const QString& caption, int l, int c)
{
    auto* e = new QLineEdit(pai);
    grid->addWidget(new QLabel(caption, pai), l, c);
    grid->addWidget(e, l + 1, c);
    return e;
}

QVBoxLayout* TFrmRenegociacaoTitulo::CriaParcelas()
{
    tsParcelas = new QWidget;
    auto* parcelas = new QVBoxLayout(tsParcelas);
    cdsParcelas = new TKxDataSet(this);
    const auto defParcela = [this](const char* nome, TFieldType tipo, int tamanho, int precisao) {
        TKxFieldDef d;
        d.Name = QString::fromLatin1(nome);
        d.DataType = tipo;
        d.Size = tamanho;
        d.Precision = precisao;
        cdsParcelas->FieldDefs().append(d);
    };
    defParcela("Titulo", ftString, 15, 0);
    defParcela("DtVencto", ftDate, 0, 0);
    defParcela("Valor", ftBCD, 2, 15);
    m_dsParcelas = new TKxDataSource(this);
    m_dsParcelas->SetDataSet(cdsParcelas);
    dbgParcelas = new TKxDbGrid(tsParcelas);
    dbgParcelas->setObjectName(QStringLiteral("dbgParcelas"));
    return parcelas;
}

void TFrmRenegociacaoTitulo::CriaObservacaoEProcesso()
{
    using namespace frmrenegociacaotitulo;
    tsObsBaixa = new QWidget;
    auto* obs = new QVBoxLayout(tsObsBaixa);
    mmoObsBaixa = new QPlainTextEdit(tsObsBaixa);
    mmoObsBaixa->setObjectName(QStringLiteral("mmoObsBaixa"));
    obs->addWidget(mmoObsBaixa);
    Pages->addTab(tsObsBaixa, U("Observação de Baixa"));

    tsProcesso = new QWidget;
    auto* proc = new QVBoxLayout(tsProcesso);
    lblProcesso = new QLabel(tsProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    proc->addWidget(lblProcesso);
    proc->addStretch(1);
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));
}

void TFrmRenegociacaoTitulo::ConectaEncargos()
{
    connect(edtPercMulta, &QLineEdit::editingFinished, this, [this] { Protegido([this] { PercMultaExit(); }); });
    connect(edtValorMulta, &QLineEdit::editingFinished, this, [this] { Protegido([this] { ValorMultaExit(); }); });
    connect(rbProximoVencimento, &QRadioButton::clicked, this,
            [this] { Protegido([this] { rgAplicarJurosAteClick(); }); });
}

bool TFrmRenegociacaoTitulo::ConfereParametrosParcelas(const QDate& referencia)
{
    using namespace frmrenegociacaotitulo;
    bool ok = false;
    if (Inteiro(edtQuantidade, &ok) <= 0 || !ok) {
        Mensagem(U("Informe a Quantidade de Parcelas a serem geradas!"));
        return false;
    }
    const int mes = Inteiro(edtMesInicial, &ok);
    if (!ok || mes <= 0 || mes > 12) {
        Mensagem(U("Informe um Mês Inicial válido para geração das Parcelas!"));
        return false;
    }
    const int dia = Inteiro(edtDiaVencimento, &ok);
    if (!ok || dia <= 0) {
        Mensagem(U("Informe o Dia do Vencimento das Parcelas!"));
        return false;
    }
    if (referencia.isValid() && mes == referencia.month() && dia <= referencia.day()) {
        Mensagem(U("A composição entre \"Mês Inicial\" e \"Dia de Vencimento\" tem que resultar\r\nem uma data "
                   "posterior à \"Data do Vencimento\" do Título em Renegociação!"));
        return false;
    }
    return true;
}

bool TFrmRenegociacaoTitulo::ConfereAplicarJuros()
{
    using namespace frmrenegociacaotitulo;
    bool okMes = false;
    const int mes = Inteiro(edtMesInicial, &okMes);
    if (!okMes || mes < 1 || mes > 12 || edtDiaVencimento->text().trimmed().isEmpty()) {
        Mensagem(U("Para utilizar esta opção, é necessário que o usuário tenha preenchido antes os campos \"Mês "
                   "Inicial\" e \"Dia de Vencimento\", no quadro \"Parcelas\"."));
        rbDataCorrente->setChecked(true);
        return false;
    }
    return true;
}

bool TFrmRenegociacaoTitulo::ConfirmaProcesso()
{
    using namespace frmrenegociacaotitulo;
    if (Pergunta(U("Confirma Renegociação ?")) != IDYES) {
        mmoObsBaixa->setFocus();
        return false;
    }
    return true;
}

void TFrmRenegociacaoTitulo::LimpaParcelas()
{
    dbgParcelas->SetDataSource(nullptr);
    cdsParcelas->Close();
    cdsParcelas->CreateDataSet();
}

void TFrmRenegociacaoTitulo::AcrescentaParcela(const QString& titulo, const QDate& vencimento,
                                               const TKxDecimal& valor)
{
    cdsParcelas->Append();
    cdsParcelas->FieldByName(QStringLiteral("Titulo"))->SetAsString(titulo);
    cdsParcelas->FieldByName(QStringLiteral("DtVencto"))->SetAsDate(vencimento);
    cdsParcelas->FieldByName(QStringLiteral("Valor"))->SetAsBCD(valor);
    cdsParcelas->Post();
}

void TFrmRenegociacaoTitulo::ExibeParcelas()
{
    cdsParcelas->First();
    dbgParcelas->SetDataSource(m_dsParcelas);
}

void TFrmRenegociacaoTitulo::PaginaExibida(QWidget* sheet)
{
    if (!m_ativo)
        return;
    if (sheet == tsParcelas)
        tsParcelasShow();
    else if (sheet == tsObsBaixa)
        mmoObsBaixa->setFocus();
    else if (sheet == tsProcesso)
        tsProcessoShow();
    else
        OutraPaginaExibida(sheet);
}
