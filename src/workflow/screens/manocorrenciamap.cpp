#include "manocorrenciamap.h"

#include "checkacess.h"
#include "kxeditmask.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "ocorrenciamap.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manocorrenciamap {

const QString kProxima = QStringLiteral("Próxima execução:");
const QString kUltima = QStringLiteral("Última execução:");
const QString kDestinatario = QStringLiteral("Destinatário para Ocorrência");
const QString kMascaraHora = QStringLiteral("99:99");

QString Execucao(const QString& rotulo, const QDateTime& quando)
{
    if (!quando.isValid())
        return rotulo;
    return rotulo + QLatin1Char(' ') + quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

void Preenche(QComboBox* combo, const TListaNomeChave& lista)
{
    combo->clear();
    for (const TNomeChave& item : lista)
        combo->addItem(item.Nome, item.Key);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

QLabel* Rotulo(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace manocorrenciamap

TmanOcorrenciaMap::TmanOcorrenciaMap(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using manocorrenciamap::Rotulo;
    setWindowTitle(QStringLiteral("Mapeamento de Ocorrências"));
    resize(640, 560);

    // 1. the type
    Label2->setText(QStringLiteral("Seleciona o Tipo de Ocorrência desejado e pressione Avançar"));
    cbOcorrenciaTipo = new QComboBox(tsBegin);
    cbOcorrenciaTipo->setObjectName(QStringLiteral("cbOcorrenciaTipo"));
    if (auto* intro = qobject_cast<QVBoxLayout*>(tsBegin->layout())) {
        intro->addWidget(Rotulo(QStringLiteral("Tipos de Ocorrências"), tsBegin));
        intro->addWidget(cbOcorrenciaTipo);
        intro->addStretch(1);
    }

    // 2. the map
    tbsDestinatario = new QWidget;
    tbsDestinatario->setObjectName(QStringLiteral("tbsDestinatario"));
    auto* pagina = new QVBoxLayout(tbsDestinatario);

    auto* topo = new QHBoxLayout;
    rgDestinatario = new QGroupBox(QStringLiteral(" Categoria do Destinatário "), tbsDestinatario);
    rgDestinatario->setObjectName(QStringLiteral("rgDestinatario"));
    rbColaboradores = new QRadioButton(QStringLiteral("Colaboradores"), rgDestinatario);
    rbColaboradores->setObjectName(QStringLiteral("rbColaboradores"));
    rbCelulas = new QRadioButton(QStringLiteral("Células"), rgDestinatario);
    rbCelulas->setObjectName(QStringLiteral("rbCelulas"));
    rbColaboradores->setChecked(true);
    auto* categoria = new QVBoxLayout(rgDestinatario);
    categoria->addWidget(rbColaboradores);
    categoria->addWidget(rbCelulas);
    topo->addWidget(rgDestinatario);
    auto* destino = new QGroupBox(QStringLiteral(" Destinatário "), tbsDestinatario);
    cbDest = new QComboBox(destino);
    cbDest->setObjectName(QStringLiteral("cbDest"));
    auto* destinoLayout = new QVBoxLayout(destino);
    destinoLayout->addWidget(cbDest);
    destinoLayout->addStretch(1);
    topo->addWidget(destino, 1);
    pagina->addLayout(topo);

    auto* dados = new QGridLayout;
    Obs = new QLineEdit(tbsDestinatario);
    Obs->setObjectName(QStringLiteral("Obs"));
    Obs->setMaxLength(255);
    dados->addWidget(Rotulo(QStringLiteral("Observação complementar"), tbsDestinatario), 0, 0);
    dados->addWidget(Obs, 0, 1, 1, 4);
    Ativo = new QCheckBox(QStringLiteral("Ativo"), tbsDestinatario);
    Ativo->setObjectName(QStringLiteral("Ativo"));
    Publica = new QCheckBox(QStringLiteral("Pública"), tbsDestinatario);
    Publica->setObjectName(QStringLiteral("Publica"));
    chkEmail = new QCheckBox(QStringLiteral("Enviar Alerta por e-mail"), tbsDestinatario);
    chkEmail->setObjectName(QStringLiteral("chkEmail"));
    dados->addWidget(Ativo, 1, 1);
    dados->addWidget(Publica, 1, 2);
    dados->addWidget(chkEmail, 1, 3, 1, 2);
    EdtQtdDiasAviso = new QLineEdit(tbsDestinatario);
    EdtQtdDiasAviso->setObjectName(QStringLiteral("EdtQtdDiasAviso"));
    EdtQtdDiasAviso->setMaxLength(5);
    // Digits only.
    EdtQtdDiasAviso->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtQtdDiasAviso));
    auto* tipoAviso = new QWidget(tbsDestinatario);
    tipoAviso->setObjectName(QStringLiteral("rgTipoAviso"));
    rbDiasAntes = new QRadioButton(QStringLiteral("dias Antes"), tipoAviso);
    rbDiasAntes->setObjectName(QStringLiteral("rbDiasAntes"));
    rbDiasDepois = new QRadioButton(QStringLiteral("dias Depois"), tipoAviso);
    rbDiasDepois->setObjectName(QStringLiteral("rbDiasDepois"));
    rbDiasDepois->setChecked(true);
    auto* tipoAvisoLayout = new QHBoxLayout(tipoAviso);
    tipoAvisoLayout->setContentsMargins(0, 0, 0, 0);
    tipoAvisoLayout->addWidget(rbDiasAntes);
    tipoAvisoLayout->addWidget(rbDiasDepois);
    dados->addWidget(Rotulo(QStringLiteral("Avisar"), tbsDestinatario), 2, 0);
    dados->addWidget(EdtQtdDiasAviso, 2, 1);
    dados->addWidget(tipoAviso, 2, 2, 1, 3);
    pagina->addLayout(dados);

    pagina->addWidget(Rotulo(QStringLiteral("Consulta SQL"), tbsDestinatario));
    consulta = new QPlainTextEdit(tbsDestinatario);
    consulta->setObjectName(QStringLiteral("consulta"));
    consulta->setToolTip(QStringLiteral("A consulta deve retornar as colunas MSG (texto do alerta), TipoDoc (tipo "
                                        "do documento), ID (chave do documento) e NumDoc (número do documento)."));
    consulta->setPlaceholderText(QStringLiteral("Colunas obrigatórias: MSG, TipoDoc, ID e NumDoc"));
    pagina->addWidget(consulta, 1);

    auto* execucoes = new QHBoxLayout;
    lbProxima = new QLabel(manocorrenciamap::kProxima, tbsDestinatario);
    lbProxima->setObjectName(QStringLiteral("lbProxima"));
    lbUltima = new QLabel(manocorrenciamap::kUltima, tbsDestinatario);
    lbUltima->setObjectName(QStringLiteral("lbUltima"));
    execucoes->addWidget(lbProxima, 1);
    execucoes->addWidget(lbUltima, 1);
    pagina->addLayout(execucoes);

    auto* frequencia = new QHBoxLayout;
    gpFreq = new QGroupBox(QStringLiteral("Frequência"), tbsDestinatario);
    gpFreq->setObjectName(QStringLiteral("gpFreq"));
    auto* freq = new QGridLayout(gpFreq);
    rbHora = new QRadioButton(QStringLiteral("Todo minuto"), gpFreq);
    rbHora->setObjectName(QStringLiteral("rbHora"));
    horas = new QLineEdit(gpFreq);
    horas->setObjectName(QStringLiteral("horas"));
    horas->setMaxLength(5);
    horas->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), horas));
    rbDia = new QRadioButton(QStringLiteral("Todo Dia"), gpFreq);
    rbDia->setObjectName(QStringLiteral("rbDia"));
    rbMes = new QRadioButton(QStringLiteral("Todo Mês no dia"), gpFreq);
    rbMes->setObjectName(QStringLiteral("rbMes"));
    diames = new QComboBox(gpFreq);
    diames->setObjectName(QStringLiteral("diames"));
    for (int dia = 1; dia <= 31; ++dia)
        diames->addItem(QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')));
    rbSemana = new QRadioButton(QStringLiteral("Toda semana na"), gpFreq);
    rbSemana->setObjectName(QStringLiteral("rbSemana"));
    diasemana = new QComboBox(gpFreq);
    diasemana->setObjectName(QStringLiteral("diasemana"));
    diasemana->addItems({QStringLiteral("Domingo"), QStringLiteral("Segunda-feira"), QStringLiteral("Terça-feira"),
                         QStringLiteral("Quarta-feira"), QStringLiteral("Quinta-feira"), QStringLiteral("Sexta-feira"),
                         QStringLiteral("Sábado")});
    HoraExata = new QLineEdit(gpFreq);
    HoraExata->setObjectName(QStringLiteral("HoraExata"));
    HoraExata->setInputMask(KxTranslateEditMask(manocorrenciamap::kMascaraHora).QtMask);
    auto* intervalo = new QHBoxLayout;
    intervalo->addWidget(Rotulo(QStringLiteral("com intervalo de "), gpFreq));
    intervalo->addWidget(horas);
    freq->addWidget(rbHora, 0, 0);
    freq->addLayout(intervalo, 0, 1);
    freq->addWidget(rbDia, 1, 0);
    freq->addWidget(rbMes, 2, 0);
    freq->addWidget(diames, 2, 1);
    freq->addWidget(rbSemana, 3, 0);
    freq->addWidget(diasemana, 3, 1);
    auto* exata = new QHBoxLayout;
    exata->addWidget(Rotulo(QStringLiteral("Hora Exata"), gpFreq));
    exata->addWidget(HoraExata);
    freq->addLayout(exata, 4, 0, 1, 2);
    frequencia->addWidget(gpFreq, 1);
    BitBtn1 = new QPushButton(QStringLiteral("Zerar"), tbsDestinatario);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    frequencia->addWidget(BitBtn1, 0, Qt::AlignBottom);
    pagina->addLayout(frequencia);
    Pages->addTab(tbsDestinatario, manocorrenciamap::kDestinatario);

    // 3. saved
    tbsSave = new QWidget;
    tbsSave->setObjectName(QStringLiteral("tbsSave"));
    auto* fim = new QVBoxLayout(tbsSave);
    fim->addWidget(Rotulo(QStringLiteral("Ok! Informações de Mapeamento Registradas"), tbsSave));
    fim->addStretch(1);
    Pages->addTab(tbsSave, QStringLiteral("Mapeamento Registrado"));

    auto protegido = [](const std::function<void()>& work) {
        KxProtege([&] {
            work();
        });
    };
    for (QRadioButton* radio : {rbColaboradores, rbCelulas})
        connect(radio, &QRadioButton::clicked, this,
                [this, protegido] { protegido([this] { rgDestinatarioClick(); }); });
    for (QRadioButton* radio : {rbHora, rbDia, rbMes, rbSemana})
        connect(radio, &QRadioButton::clicked, this, [this] { AtualizaFrequencia(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TmanOcorrenciaMap::~TmanOcorrenciaMap() = default;

TCheckAcess* TmanOcorrenciaMap::AcessoEfetivo() const
{
    return Acesso ? Acesso : CheckAcess();
}

void TmanOcorrenciaMap::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_mapa = std::make_unique<TOcorrenciaMap>(nullptr, AcessoEfetivo());
    manocorrenciamap::Preenche(cbOcorrenciaTipo, TOcorrenciaMap::ListaTipos());
}

int TmanOcorrenciaMap::DestinatarioIndex() const
{
    return rbCelulas->isChecked() ? 1 : 0;
}

void TmanOcorrenciaMap::rgDestinatarioClick()
{
    TListaNomeChave lista;
    if (DestinatarioIndex() == 1)
        AcessoEfetivo()->ListaCelulas(lista);
    else
        AcessoEfetivo()->ListaCooperadores(lista);
    manocorrenciamap::Preenche(cbDest, lista);
}

void TmanOcorrenciaMap::AtualizaFrequencia()
{
    horas->setVisible(rbHora->isChecked());
    HoraExata->setVisible(!rbHora->isChecked());
    HoraExata->setEnabled(!rbHora->isChecked());
    diames->setVisible(rbMes->isChecked());
    diames->setEnabled(rbMes->isChecked());
    diasemana->setVisible(rbSemana->isChecked());
    diasemana->setEnabled(rbSemana->isChecked());
    // A scheduled check keeps its frequency until it is cleared ("Zerar").
    gpFreq->setEnabled(lbProxima->text() == manocorrenciamap::kProxima);
}

void TmanOcorrenciaMap::BitBtn1Click()
{
    lbProxima->setText(manocorrenciamap::kProxima);
    HoraExata->setText(QStringLiteral("00:00"));
    horas->setText(QStringLiteral("1"));
    rbHora->setChecked(true);
    AtualizaFrequencia();
}

bool TmanOcorrenciaMap::PodeAvancar(QWidget* nextPage)
{
    try {
        if (nextPage == tbsDestinatario)
            CarregaMapa();
        else if (nextPage == tbsSave)
            SalvaMapa();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TmanOcorrenciaMap::PaginaExibida(QWidget* sheet)
{
    // Saved: nothing to go back to or to cancel.
    if (sheet == tbsSave)
        DesabilitaBotoes({bwVoltar, bwCancelar});
}

void TmanOcorrenciaMap::CarregaMapa()
{
    const int tipo = cbOcorrenciaTipo->currentIndex();
    if (tipo < 0)
        throw EKxError(QStringLiteral("-Tipo de Ocorrência não informado!"));
    Pages->setTabText(Pages->indexOf(tbsDestinatario), manocorrenciamap::kDestinatario + QStringLiteral(" [ ") +
                                                           cbOcorrenciaTipo->currentText() + QStringLiteral(" ]"));
    m_mapa->Carrega(cbOcorrenciaTipo->currentData().toLongLong());
    const TOcorrenciaMapDados dados = m_mapa->Dados();

    (dados.Destinatario == 1 ? rbCelulas : rbColaboradores)->setChecked(true);
    rgDestinatarioClick();
    if (!dados.IdDestinatario.isNull()) {
        const int index = cbDest->findData(dados.IdDestinatario.toLongLong());
        if (index >= 0)
            cbDest->setCurrentIndex(index);
    }
    Obs->setText(dados.Obs);
    Ativo->setChecked(dados.Ativo);
    Publica->setChecked(dados.Publica);
    chkEmail->setChecked(dados.EnviarPorEmail);

    const QString recorrencia = dados.Recorrencia.toUpper();
    if (recorrencia == QLatin1String("D"))
        rbDia->setChecked(true);
    else if (recorrencia == QLatin1String("M"))
        rbMes->setChecked(true);
    else if (recorrencia == QLatin1String("S"))
        rbSemana->setChecked(true);
    else
        rbHora->setChecked(true);
    HoraExata->setText(dados.HoraExata);
    lbProxima->setText(manocorrenciamap::Execucao(manocorrenciamap::kProxima, dados.ProximaExecucao));
    lbUltima->setText(manocorrenciamap::Execucao(manocorrenciamap::kUltima, dados.UltimaExecucao));
    if (recorrencia == QLatin1String("H"))
        horas->setText(dados.Intervalo.trimmed());
    else if (recorrencia == QLatin1String("S"))
        diasemana->setCurrentIndex(qBound(0, dados.Intervalo.trimmed().toInt(), 6));
    else if (recorrencia == QLatin1String("M"))
        diames->setCurrentIndex(qBound(0, dados.Intervalo.trimmed().toInt(), 30));
    else if (recorrencia.isEmpty())
        horas->setText(QStringLiteral("1"));
    AtualizaFrequencia();

    (dados.DiasAviso >= 0 ? rbDiasDepois : rbDiasAntes)->setChecked(true);
    EdtQtdDiasAviso->setText(QString::number(qAbs(dados.DiasAviso)));
    consulta->setPlainText(dados.Consulta);
    // The query is SQL the watcher runs for everybody: an administrator's to change.
    consulta->setReadOnly(!m_mapa->PodeAlterarConsulta());
}

QString TmanOcorrenciaMap::HoraExataDigitada() const
{
    const TKxEditMask mascara = KxTranslateEditMask(manocorrenciamap::kMascaraHora);
    QString texto = HoraExata->displayText();
    texto.replace(mascara.Blank, QLatin1Char(' '));
    return texto;
}

void TmanOcorrenciaMap::SalvaMapa()
{
    if (!m_mapa || !m_mapa->Ativo())
        return;
    TOcorrenciaMapDados dados = m_mapa->Dados();
    dados.Obs = Obs->text();
    dados.Publica = Publica->isChecked();
    dados.Ativo = Ativo->isChecked();
    dados.Destinatario = DestinatarioIndex();
    dados.IdDestinatario = cbDest->currentIndex() >= 0 ? cbDest->currentData() : QVariant();
    dados.DiasAviso = TOcorrenciaMap::DiasAvisoGravado(EdtQtdDiasAviso->text().toInt(), rbDiasAntes->isChecked());
    if (m_mapa->PodeAlterarConsulta())
        dados.Consulta = consulta->toPlainText();
    dados.EnviarPorEmail = chkEmail->isChecked();
    if (rbHora->isChecked()) {
        dados.Recorrencia = QStringLiteral("H");
        dados.Intervalo = horas->text().trimmed();
    } else if (rbDia->isChecked()) {
        dados.Recorrencia = QStringLiteral("D");
        dados.Intervalo = QStringLiteral("0");
    } else if (rbMes->isChecked()) {
        dados.Recorrencia = QStringLiteral("M");
        dados.Intervalo = QString::number(diames->currentIndex());
    } else {
        dados.Recorrencia = QStringLiteral("S");
        dados.Intervalo = QString::number(diasemana->currentIndex());
    }
    dados.HoraExata = HoraExataDigitada();
    m_mapa->Salva(dados);
}
