#include "maparesumoecfhandle.h"

#include "maparesumoecfdao.h"
#include "maparesumoecffacade.h"

#include "kxdataset.h"
#include "relatorio.h"

namespace {

QFont Fonte(double pontos, bool negrito = false, bool italico = false)
{
    QFont f;
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

const auto kDireita = Qt::AlignRight | Qt::AlignVCenter;
const QString kFormatoValor = QStringLiteral("###,##0.00");

} // namespace

TMapaResumoECFHandle::TMapaResumoECFHandle() = default;
TMapaResumoECFHandle::~TMapaResumoECFHandle() = default;

int TMapaResumoECFHandle::GetProximoNumeroMapa(int empresa, const QDate& data) const
{
    return TMapaResumoECFDAO::GetProximoNumeroMapa(empresa, QStringLiteral("ECF"), data);
}

void TMapaResumoECFHandle::Consulta(int empresa, const QString& chaves, const QDate& ini, const QDate& fim)
{
    m_selecionados.clear();
    QList<int> lista;
    for (const QString& c : chaves.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = c.trimmed().toInt(&ok);
        if (ok)
            lista << k;
    }
    m_mapa = TMapaResumoECFDAO::GetSQLMapa(empresa, lista, ini, fim).CriaQuery();
    m_mapa->Open();
}

void TMapaResumoECFHandle::MarcaMapa(int pkEcf, bool selecionado)
{
    const QString chave = QString::number(pkEcf);
    if (selecionado && !m_selecionados.contains(chave))
        m_selecionados << chave;
    else if (!selecionado)
        m_selecionados.removeAll(chave);
}

void TMapaResumoECFHandle::PreparaImpressao(int empresa, const QDate& ini, const QDate& fim)
{
    const QString selecionados = GetMapasSelecionados();
    TMapaResumoECFFacade::NumeraPeriodo(empresa, ini, fim);
    Consulta(empresa, selecionados, ini, fim);
}

QString TMapaResumoECFHandle::TextoNumeroMapa(const QVariant& numero)
{
    return (numero.isNull() || numero.toLongLong() == 0) ? QStringLiteral("Indefinido") : numero.toString();
}

std::unique_ptr<TRelatorio> TMapaResumoECFHandle::CriaRelatorio() const
{
    auto relatorio = std::make_unique<TRelatorio>(QStringLiteral("MapaResumoECF"));
    relatorio->Titulo = QStringLiteral("Mapa Resumo ECF");
    relatorio->Visao().Nome = QStringLiteral("dv");
    relatorio->Visao().Dados = m_mapa.get();
    for (const char* campo : {"ISENTA", "SUBST_TRIBUT", "CONTABIL", "CANCELAMENTO_DESCONTO", "MOVIMENTO", "VLR_ICMS",
                              "BASE_ICMS"})
        relatorio->Visao().SetFormato(QString::fromLatin1(campo), kFormatoValor);

    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("MapaResumo"));
    pagina->Orientacao = QPageLayout::Landscape;
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"), 24);
    cab->Texto(QStringLiteral("lblTitulo"), QRectF(0, 0, 277, 7), QStringLiteral("Mapa Resumo ECF"), Qt::AlignCenter)
        ->Fonte = Fonte(12, true, true);
    cab->Texto(QStringLiteral("lblMapa"), QRectF(0, 9, 40, 5), QStringLiteral("MAPA RESUMO"))->Fonte = Fonte(9, true);
    cab->Texto(QStringLiteral("lblEcf"), QRectF(42, 9, 20, 5), QStringLiteral("ECF"));
    cab->Texto(QStringLiteral("lblCaixa"), QRectF(64, 9, 25, 5), QStringLiteral("DE CAIXA"));
    cab->Texto(QStringLiteral("lblPdv"), QRectF(91, 9, 20, 5), QStringLiteral("PDV"));
    cab->Texto(QStringLiteral("lblNumero"), QRectF(180, 9, 20, 5), QStringLiteral("NÚMERO:"));
    cab->Dado(QStringLiteral("txtNumero"), QRectF(200, 9, 25, 5), QStringLiteral("NUMEROMAPA"));
    cab->Texto(QStringLiteral("lblData"), QRectF(228, 9, 14, 5), QStringLiteral("DATA:"));
    cab->Dado(QStringLiteral("txtData"), QRectF(242, 9, 35, 5), QStringLiteral("DTMOVDIA"));

    TRelatorioBanda* grupo = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Dia"), 26,
                                                   QStringLiteral("DATA"));
    grupo->RepeteNovaPagina = true;
    grupo->Texto(QStringLiteral("lblNome"), QRectF(0, 0, 15, 5), QStringLiteral("Nome:"));
    grupo->Dado(QStringLiteral("txtNome"), QRectF(15, 0, 150, 5), QStringLiteral("NOME"));
    grupo->Texto(QStringLiteral("lblEndereco"), QRectF(0, 5, 20, 5), QStringLiteral("Endereço:"));
    grupo->Dado(QStringLiteral("txtEndereco"), QRectF(20, 5, 150, 5), QStringLiteral("ENDERECO"));
    grupo->Texto(QStringLiteral("lblUf"), QRectF(175, 5, 10, 5), QStringLiteral("UF:"));
    grupo->Dado(QStringLiteral("txtUf"), QRectF(185, 5, 10, 5), QStringLiteral("UF"));
    grupo->Texto(QStringLiteral("lblMun"), QRectF(197, 5, 14, 5), QStringLiteral("MUN.:"));
    grupo->Dado(QStringLiteral("txtMun"), QRectF(211, 5, 66, 5), QStringLiteral("MUNICIPIO"));
    struct TColuna {
        const char* campo;
        QStringList titulo;
        double x, largura;
        bool valor;
    };
    const TColuna colunas[] = {
        {"ECF", {" ORDEM DO", "EQUIPAMENTO"}, 0, 22, false},
        {"CONTADOR_ORDEM_OP", {"CONT. ORDEM", "OPERAÇÃO N", "FINAL"}, 23, 22, false},
        {"SERIE", {"DOCTO. FISCAL", "SÉRIE", "SUBSÉRIE"}, 46, 20, false},
        {"NUMERO_FINAL", {"", " FINAL"}, 67, 16, false},
        {"MOVIMENTO", {"MOVIMENTO", "DO DIA", "(R$)"}, 84, 24, true},
        {"CANCELAMENTO_DESCONTO", {"CANCELAMENTO", "/ DESCONTO", "(R$)"}, 109, 25, true},
        {"CONTABIL", {"VALOR", "CONTÁBIL", "(R$)"}, 135, 24, true},
        {"SUBST_TRIBUT", {"SUBSTITUIÇÃO", "TRIBUTÁRIA", "(R$)"}, 160, 26, true},
        {"ISENTA", {"ISENTA", "OU NÃO", "TRIBUTADA", "(R$)"}, 187, 24, true},
        {"BASE_ICMS", {"BASE DE", "CÁLCULO"}, 212, 32, true},
        {"VLR_ICMS", {"IMPOSTO", "DEBITADO"}, 245, 32, true},
    };
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    TRelatorioBanda* rodape = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Dia"), 30,
                                                    QStringLiteral("DATA"));
    rodape->Texto(QStringLiteral("lblTotais"), QRectF(84, 1, 50, 5), QStringLiteral("TOTAIS DO DIA:"))->Fonte =
        Fonte(8, true);
    for (const TColuna& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        for (int i = 0; i < c.titulo.size(); ++i)
            grupo->Texto(QStringLiteral("lbl") + campo + QString::number(i), QRectF(c.x, 11 + 3.5 * i, c.largura, 3.5),
                         c.titulo[i], Qt::AlignCenter)
                ->Fonte = Fonte(6);
        detalhe->Dado(QStringLiteral("txt") + campo, QRectF(c.x, 0, c.largura, 5), campo,
                      c.valor ? kDireita : (Qt::AlignLeft | Qt::AlignVCenter));
        if (c.x >= 135) {
            TRelatorioControle* soma =
                rodape->Dado(QStringLiteral("sum") + campo, QRectF(c.x, 1, c.largura, 5), campo, kDireita);
            soma->Soma = TRelatorioSoma::Grupo;
            soma->Formato = kFormatoValor;
            soma->Fonte = Fonte(8, true);
        }
    }
    rodape->Texto(QStringLiteral("lblResponsavel"), QRectF(0, 9, 130, 5),
                  QStringLiteral("RESPONSÁVEL PELO ESTABELECIMENTO"));
    rodape->Texto(QStringLiteral("lblNomeResp"), QRectF(0, 15, 130, 5), QStringLiteral("NOME:"));
    rodape->Texto(QStringLiteral("lblFuncao"), QRectF(0, 21, 130, 5), QStringLiteral("FUNÇÃO:"));
    rodape->Texto(QStringLiteral("lblObs"), QRectF(140, 9, 137, 5), QStringLiteral("OBSERVAÇÕES"));
    return relatorio;
}
