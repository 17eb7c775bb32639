#include "dmimpressaofiscalprint.h"

#include "impressaofiscalprinthandle.h"
#include "relatorioprojeto.h"

namespace dmimpressaofiscalprint {

constexpr double kLargura = 190;  // A4 portrait inside 10 mm margins
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

QFont Fonte(const QString& familia, double pontos, bool negrito = false, bool italico = false)
{
    QFont fonte(familia);
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    return fonte;
}

QFont Verdana(bool negrito = false)
{
    return Fonte(QStringLiteral("Verdana"), 8, negrito);
}

// A caption and the field after it, on one line.
void Par(TRelatorioBanda* banda, const QString& nome, double x, double y, double larguraRotulo, double larguraValor,
         const QString& rotulo, const QString& campo)
{
    banda->Texto(QStringLiteral("Rot") + nome, QRectF(x, y, larguraRotulo, 4), rotulo)->Fonte = Verdana(true);
    banda->Dado(nome, QRectF(x + larguraRotulo, y, larguraValor, 4), campo)->Fonte = Verdana();
}

void CabecalhoPagina(TRelatorioPagina* pagina)
{
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 27);
    cab->Linha(QStringLiteral("LinhaTopo"), QRectF(0, 0, kLargura, 0));
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(0, 2, kLargura, 8), QStringLiteral("Nome do Relatóri"), kCentro)
        ->Fonte = Fonte(QStringLiteral("Arial"), 14, true, true);
    cab->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("CaixaRps"), QRectF(140, 11, 50, 14));
    cab->Texto(QStringLiteral("RotuloRps"), QRectF(140, 11.5, 50, 3), QStringLiteral("RPS:"), kCentro)->Fonte =
        Verdana(true);
    cab->Dado(QStringLiteral("numero"), QRectF(140, 14.5, 50, 3), QStringLiteral("numero"), kCentro)->Fonte = Verdana();
    cab->Texto(QStringLiteral("RotuloEmissao"), QRectF(140, 18, 50, 3), QStringLiteral("Data de Emissão:"), kCentro)
        ->Fonte = Verdana(true);
    cab->Dado(QStringLiteral("data_emissao"), QRectF(140, 21, 50, 3), QStringLiteral("data_emissao"), kCentro)->Fonte =
        Verdana();
    cab->Dado(QStringLiteral("NOME_EMPRESA"), QRectF(0, 15, 135, 5), QStringLiteral("Nome_Empresa"))->Fonte = Verdana();
    cab->Linha(QStringLiteral("LinhaBase"), QRectF(0, 26, kLargura, 0));
}

void CabecalhoGrupo(TRelatorioPagina* pagina)
{
    TRelatorioBanda* grupo = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Band1"), 36,
                                                   QStringLiteral("nome_cliente"));
    grupo->RepeteNovaPagina = true;
    Par(grupo, QStringLiteral("CFOP_Descricao"), 0, 1, 38, 92, QStringLiteral("Natureza de Operação:"),
        QStringLiteral("CFOP_Descricao"));
    Par(grupo, QStringLiteral("Cod_Servico"), 132, 1, 24, 34, QStringLiteral("Cód. Serviço:"),
        QStringLiteral("cod_servico"));
    Par(grupo, QStringLiteral("nome_cliente"), 0, 6, 24, 106, QStringLiteral("Destinatário:"),
        QStringLiteral("nome_cliente"));
    Par(grupo, QStringLiteral("cnpj_cpf_cliente"), 132, 6, 12, 46, QStringLiteral("CNPJ:"),
        QStringLiteral("cnpj_cpf_cliente"));
    Par(grupo, QStringLiteral("endereco_final"), 0, 11, 18, 112, QStringLiteral("Endereço:"),
        QStringLiteral("endereco_final"));
    Par(grupo, QStringLiteral("comercial_bairro"), 132, 11, 14, 44, QStringLiteral("Bairro:"),
        QStringLiteral("comercial_bairro"));
    Par(grupo, QStringLiteral("comercial_cep"), 0, 16, 10, 24, QStringLiteral("CEP:"), QStringLiteral("comercial_cep"));
    Par(grupo, QStringLiteral("comercial_municipio"), 36, 16, 20, 52, QStringLiteral("Município:"),
        QStringLiteral("comercial_municipio"));
    Par(grupo, QStringLiteral("telefone"), 110, 16, 20, 36, QStringLiteral("FONE/FAX:"), QStringLiteral("telefone"));
    Par(grupo, QStringLiteral("comercial_uf"), 168, 16, 8, 14, QStringLiteral("UF:"), QStringLiteral("comercial_uf"));
    Par(grupo, QStringLiteral("rg_ie_cliente"), 0, 21, 22, 70, QStringLiteral("INSCR. Est.:"),
        QStringLiteral("rg_ie_cliente"));
    Par(grupo, QStringLiteral("inscr_municipal"), 96, 21, 24, 70, QStringLiteral("INSCR. Mun.:"),
        QStringLiteral("inscr_municipal"));
    grupo->Linha(QStringLiteral("Linha1"), QRectF(0, 27, kLargura, 0));
    grupo->Texto(QStringLiteral("RotServicos"), QRectF(0, 28.5, 100, 4), QStringLiteral("Prestação de Serviços"))
        ->Fonte = Verdana(true);
    grupo->Texto(QStringLiteral("RotQuant"), QRectF(120, 28.5, 20, 4), QStringLiteral("Quant."), kDireita)->Fonte =
        Verdana(true);
    grupo->Texto(QStringLiteral("RotUnit"), QRectF(142, 28.5, 22, 4), QStringLiteral("Vlr. Unit."), kDireita)->Fonte =
        Verdana(true);
    grupo->Texto(QStringLiteral("RotTot"), QRectF(166, 28.5, 24, 4), QStringLiteral("Vlr. Tot."), kDireita)->Fonte =
        Verdana(true);
    grupo->Linha(QStringLiteral("Linha2"), QRectF(0, 34, kLargura, 0));
}

void Detalhe(TRelatorioPagina* pagina)
{
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("DataBand1"), 5);
    TRelatorioControle* memo =
        detalhe->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo1"), QRectF(0, 0.5, 116, 4));
    memo->CampoDado = QStringLiteral("descricao_reduzida");
    memo->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("quantidade"), QRectF(120, 0.5, 20, 4), QStringLiteral("quantidade"), kDireita)
        ->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("valor_unitario"), QRectF(142, 0.5, 22, 4), QStringLiteral("valor_unitario"), kDireita)
        ->Fonte = Verdana();
    detalhe->Dado(QStringLiteral("valor_total_bruto"), QRectF(166, 0.5, 24, 4), QStringLiteral("valor_total_bruto"),
                  kDireita)
        ->Fonte = Verdana();
}

void RodapeGrupo(TRelatorioPagina* pagina)
{
    const QString cliente = QStringLiteral("nome_cliente");
    TRelatorioBanda* totais = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Band2"), 25, cliente);
    totais->Linha(QStringLiteral("Linha3"), QRectF(0, 0.5, kLargura, 0));
    const struct {
        const char* nome;
        const char* rotulo;
        const char* campo;
        bool negrito;
    } linhas[] = {
        {"SomaServicos", "Total Serviços:", "valor_total_bruto", false},
        {"aliquota_iss", "Alíquota:", "aliquota_iss", false},
        {"valor_iss", "ISS:", "valor_iss", false},
        {"total_geral", "Total da Nota:", "total_geral", true},
    };
    double y = 1.5;
    for (const auto& linha : linhas) {
        const QString nome = QString::fromLatin1(linha.nome);
        totais->Texto(QStringLiteral("Rot") + nome, QRectF(110, y, 54, 4), QString::fromUtf8(linha.rotulo), kDireita)
            ->Fonte = Verdana(true);
        TRelatorioControle* valor =
            totais->Dado(nome, QRectF(166, y, 24, 4), QString::fromLatin1(linha.campo), kDireita);
        valor->Fonte = Verdana(linha.negrito);
        if (nome == QLatin1String("SomaServicos")) {
            valor->Soma = TRelatorioSoma::Grupo;
            valor->Formato = QStringLiteral("###,##0.000");
        }
        y += 4.5;
    }
    totais->Texto(QStringLiteral("RotObs"), QRectF(0, 20.5, 12, 4), QStringLiteral("OBS:"))->Fonte = Verdana(true);
    TRelatorioControle* observacao =
        totais->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo2"), QRectF(12, 20.5, 178, 4));
    observacao->CampoDado = QStringLiteral("observacao");
    observacao->Fonte = Verdana();

    TRelatorioBanda* nfe = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Band2NFe"), 19, cliente);
    nfe->Linha(QStringLiteral("Linha4"), QRectF(0, 1, kLargura, 0));
    nfe->Texto(QStringLiteral("TituloNFe"), QRectF(0, 2, kLargura, 4), QStringLiteral("Informações da Nota Fiscal Eletrônica"),
               kCentro)
        ->Fonte = Verdana(true);
    const struct {
        const char* rotulo;
        const char* campo;
    } colunas[] = {{"Número", "numeronfe"}, {"Emissão", "dtemissaonfe"}, {"Código de Verificação", "codverificacao"}};
    const double largura = kLargura / 3;
    for (int i = 0; i < 3; ++i) {
        const double x = i * largura;
        const QString campo = QString::fromLatin1(colunas[i].campo);
        nfe->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("Caixa") + campo, QRectF(x, 7, largura, 11));
        nfe->Texto(QStringLiteral("Rot") + campo, QRectF(x, 8, largura, 4), QString::fromUtf8(colunas[i].rotulo), kCentro)
            ->Fonte = Verdana(true);
        nfe->Dado(campo, QRectF(x, 13, largura, 4), campo, kCentro)->Fonte = Verdana();
    }
}

void RodapePagina(TRelatorioPagina* pagina)
{
    TRelatorioBanda* rodape = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Band3"), 15);
    for (int i = 0; i < 3; ++i)
        rodape->Texto(QStringLiteral("Text%1").arg(21 + i), QRectF(0, i * 3, kLargura, 3), QString(), kCentro)->Visivel =
            false;
    rodape->Linha(QStringLiteral("Linha5"), QRectF(0, 9.5, kLargura, 0));
    rodape->Texto(QStringLiteral("NomeSistema"), QRectF(0, 10.5, kLargura, 4), QStringLiteral("Kova ERP"), kCentro)
        ->Fonte = Fonte(QStringLiteral("Arial"), 10, false, true);
}

// One A4 portrait page over the data view "dv", grouped by client.
void DefineRelatorio(TRelatorioProjeto* projeto)
{
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("RPS"));
    relatorio->Titulo = QStringLiteral("R. P. S.");
    relatorio->Visao().Nome = QStringLiteral("dv");
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    CabecalhoPagina(pagina);
    CabecalhoGrupo(pagina);
    Detalhe(pagina);
    RodapeGrupo(pagina);
    RodapePagina(pagina);
}

} // namespace dmimpressaofiscalprint

TDMImpressaoFiscalPrint::TDMImpressaoFiscalPrint()
    : m_rvp(std::make_unique<TRelatorioProjeto>()), m_handle(std::make_unique<TImpressaoFiscalPrintHandle>())
{
    dmimpressaofiscalprint::DefineRelatorio(m_rvp.get());
}

TDMImpressaoFiscalPrint::~TDMImpressaoFiscalPrint() = default;

void TDMImpressaoFiscalPrint::CarregaDados(TKxClientDataSet* dataSet, const QString& nome)
{
    m_handle->CarregaDados(dataSet, nome);
}

bool TDMImpressaoFiscalPrint::Conecta()
{
    if (!TRaveReportHandle::ConnectDataSet(m_handle->Tabela(), &m_rvp->Relatorio(1)->Visao()))
        return false;
    m_handle->PreparaRelatorio(m_rvp.get());
    return true;
}

bool TDMImpressaoFiscalPrint::Imprime()
{
    if (!Conecta())
        return false;
    m_rvp->Relatorio(1)->Imprime();
    return true;
}

bool TDMImpressaoFiscalPrint::GeraPDF(const QString& fileName)
{
    if (!Conecta())
        return false;
    m_rvp->Relatorio(1)->GeraPDF(fileName);
    return true;
}

std::function<void(TDMImpressaoFiscalPrint&, const QVariant&)> TDMImpressaoFiscalPrint::CarregaNota;

bool TDMImpressaoFiscalPrint::Gera(TRelatorioDocumento* documento)
{
    if (!Conecta())
        return false;
    *documento = m_rvp->Relatorio(1)->Gera();
    return true;
}
