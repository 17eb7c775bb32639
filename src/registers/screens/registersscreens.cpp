/*
 * Registers the register screens with TScreenRegistry and installs two hooks on classes that
 * cannot reach the desktop side themselves. The web-service look-up settings are bound to a reader
 * over kova.ini, and the pre-client register gets an opener for the party configuration form.
 * Everything happens inside RegisterRegistersScreens, which keeps no state of its own and holds no
 * flag of having run.
 */
#include "registersscreens.h"

#include "consultawssettings.h"
#include "kovaini.h"
#include "frmclassfiscal.h"
#include "frmlicencaquimica.h"
#include "manclifor.h"
#include "manestado.h"
#include "manferiados.h"
#include "frmallcliforconfig.h"
#include "manfiltros.h"
#include "manmunicipios.h"
#include "manpais.h"
#include "manproduto.h"
#include "manregioes.h"
#include "mantabrateiocc.h"
#include "mancodigoservico.h"
#include "manempresa.h"
#include "manfiltroclifor.h"
#include "manpreclienteavancado.h"
#include "preclientecadastro.h"
#include "frmtransferenciacarteirannf.h"
#include "screenregistry.h"
#include "mancompradores.h"
#include "mantransportadora.h"
#include "manvendedores.h"

// The registers around the product.
#include "frmcodigoalternativo.h"
#include "frmestoquemininoempresa.h"
#include "frmgeradorcodigo.h"
#include "frmorigmercempresa.h"
#include "frmprodutoempnatcodsrv.h"
#include "frmtabelascodificador.h"
#include "frmtipomateriaprima.h"
#include "frmveiculosmarca.h"
#include "frmveiculosmodelos.h"
#include "manembalagens.h"
#include "manunidadefisica.h"
#include "frmprodutohierarquia.h"

// Assigns both hooks and makes every Register call in one pass; nothing here checks whether a type
// or hook was set before, so a second call assigns the same lambdas and repeats each Register
// call.
void RegisterRegistersScreens()
{
    // The look-up services' addresses live in "kova.ini", which the headless side cannot reach.
    TConsultaWsSettings::Source = [](const QString& key) { return TKovaIni::ReadValue(TConsultaWsSettings::Secao, key); };
    // Each Register<T> call hands one screen type to TScreenRegistry; a screen type not named in
    // this function is not registered by it.
    TScreenRegistry::Register<TFrmClassFiscal>();
    TScreenRegistry::Register<TManEstado>();
    TScreenRegistry::Register<TManPais>();
    TScreenRegistry::Register<TManMunicipios>();
    TScreenRegistry::Register<TManRegioes>();
    TScreenRegistry::Register<TmanFeriados>();
    TScreenRegistry::Register<TManTabRateioCC>();
    TScreenRegistry::Register<TManProduto>();
    TScreenRegistry::Register<TManCliFor>();
    TScreenRegistry::Register<TFrmLicencaQuimica>();
    TScreenRegistry::Register<TManFiltros>();
    // TPreClienteCadastro reaches the configuration form only through this hook, called with a
    // party key and a parent widget, so until this line runs the pre-client register cannot open
    // TFrmAllCliForConfig this way.
    TPreClienteCadastro::AbreConfiguracoes = [](qint64 cliFor, QWidget* parent) {
        TFrmAllCliForConfig::Executa(cliFor, parent);
    };
    // The registers around the product.
    TScreenRegistry::Register<TFrmCodigoAlternativo>();
    TScreenRegistry::Register<TFrmEstoqueMininoEmpresa>();
    TScreenRegistry::Register<TfrmProdutoEmpNatCodSrv>();
    TScreenRegistry::Register<TFrmOrigMercEmpresa>();
    TScreenRegistry::Register<TFrmTabelasCodificador>();
    TScreenRegistry::Register<TFrmGeradorCodigo>();
    TScreenRegistry::Register<TfrmVeiculosMarca>();
    TScreenRegistry::Register<TfrmVeiculosModelos>();
    TScreenRegistry::Register<TManUnidadeFisica>();
    TScreenRegistry::Register<TManEmbalagens>();
    TScreenRegistry::Register<TFrmTipoMateriaPrima>();

    // Companies, advanced pre-clients, portfolio transfer, client filters and service codes.
    TScreenRegistry::Register<TManFiltroCliFor>();
    TScreenRegistry::Register<TManCodigoServico>();
    TScreenRegistry::Register<TManEmpresa>();
    TScreenRegistry::Register<TManPreClienteAvancado>();
    TScreenRegistry::Register<TFrmTransferenciaCarteiraNNF>();

    // Buyers, carriers and sellers.
    TScreenRegistry::Register<TManCompradores>();
    TScreenRegistry::Register<TManTransportadora>();
    TScreenRegistry::Register<TManVendedores>();

    // Product groups and product hierarchy levels.
    TScreenRegistry::Register<TFrmGrProdutos>();
    TScreenRegistry::Register<TFrmProdutoHierarquia>();
}
