// Valid numbers are the examples their issuers and references publish, or built here by their
// published rules; each invalid one breaks one rule of its scheme.
#include "core/national_ids.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarven {
namespace {

struct IdCase {
    std::string name;
    bool (*check)(std::string_view);
    std::string chars;
    bool valid;

    friend void PrintTo(const IdCase& c, std::ostream* out) { *out << c.name; }
};

class NationalIdTest : public testing::TestWithParam<IdCase> {};

TEST_P(NationalIdTest, AcceptsExactlyTheValidNumbers) {
    const IdCase& c = GetParam();
    EXPECT_EQ(c.check(c.chars), c.valid) << c.chars;
}

using namespace national_ids;

INSTANTIATE_TEST_SUITE_P(
    Schemes, NationalIdTest,
    testing::Values(IdCase{"SsnValid", usSocialSecurityNumber, "536221234", true},
                    IdCase{"SsnHighestArea", usSocialSecurityNumber, "899991234", true},
                    IdCase{"SsnAreaZero", usSocialSecurityNumber, "000221234", false},
                    IdCase{"SsnArea666", usSocialSecurityNumber, "666221234", false},
                    IdCase{"SsnArea900", usSocialSecurityNumber, "900221234", false},
                    IdCase{"SsnGroupZero", usSocialSecurityNumber, "536001234", false},
                    IdCase{"SsnSerialZero", usSocialSecurityNumber, "536220000", false},
                    IdCase{"SsnOfTheWalletSample", usSocialSecurityNumber, "078051120", true},
                    IdCase{"SsnWithALetter", usSocialSecurityNumber, "53622123A", false},
                    IdCase{"NinoValid", ukNationalInsuranceNumber, "AB123456C", true},
                    IdCase{"NinoSuffixD", ukNationalInsuranceNumber, "JG103759D", true},
                    IdCase{"NinoSuffixE", ukNationalInsuranceNumber, "AB123456E", false},
                    IdCase{"NinoFirstLetterD", ukNationalInsuranceNumber, "DA123456A", false},
                    IdCase{"NinoSecondLetterO", ukNationalInsuranceNumber, "AO123456A", false},
                    IdCase{"NinoHmrcExample", ukNationalInsuranceNumber, "QQ123456C", false},
                    IdCase{"NinoUnallocatedPrefix", ukNationalInsuranceNumber, "GB123456A", false},
                    IdCase{"NinoFiveDigits", ukNationalInsuranceNumber, "AB12345AC", false},
                    IdCase{"SinValid", canadianSocialInsuranceNumber, "046454286", true},
                    IdCase{"SinValidOther", canadianSocialInsuranceNumber, "130692544", true},
                    IdCase{"SinFailingLuhn", canadianSocialInsuranceNumber, "046454287", false},
                    IdCase{"SinAllZeros", canadianSocialInsuranceNumber, "000000000", false},
                    IdCase{"NirValid", frenchNir, "269054958815780", true},
                    IdCase{"NirValidOther", frenchNir, "255081416802538", true},
                    IdCase{"NirCorsica2A", frenchNir, "185052A00608435", true},
                    IdCase{"NirCorsica2B", frenchNir, "285052B12345610", true},
                    IdCase{"NirCorsicaKeyOfTheDigits", frenchNir, "185052A00608436", false},
                    IdCase{"NirWrongKey", frenchNir, "269054958815781", false},
                    IdCase{"NirSexFive", frenchNir, "569054958815780", false},
                    IdCase{"NirMonthThirteen", frenchNir, "269134958815780", false},
                    IdCase{"NirDepartment2C", frenchNir, "185052C00608435", false},
                    IdCase{"DniValid", spanishDniOrNie, "12345678Z", true},
                    IdCase{"DniWrongLetter", spanishDniOrNie, "12345678A", false},
                    IdCase{"NieX", spanishDniOrNie, "X1234567L", true},
                    IdCase{"NieY", spanishDniOrNie, "Y1234567X", true},
                    IdCase{"NieZ", spanishDniOrNie, "Z1234567R", true},
                    IdCase{"NieWrongLetter", spanishDniOrNie, "X1234567X", false},
                    IdCase{"NieOtherFirstLetter", spanishDniOrNie, "W1234567L", false},
                    IdCase{"FiscalCodeValid", italianFiscalCode, "RSSMRA85T10A562S", true},
                    IdCase{"FiscalCodeOfAWoman", italianFiscalCode, "BNCGNN80A41H501X", true},
                    IdCase{"FiscalCodeOfAHomonym", italianFiscalCode, "RSSMRA85T10A56NH", true},
                    IdCase{"FiscalCodeWrongCheck", italianFiscalCode, "RSSMRA85T10A562T", false},
                    IdCase{"FiscalCodeMonthF", italianFiscalCode, "RSSMRA85F10A562S", false},
                    IdCase{"FiscalCodeDay35", italianFiscalCode, "RSSMRA85T35A562S", false},
                    IdCase{"FiscalCodeLowerCase", italianFiscalCode, "rssmra85t10a562s", false},
                    IdCase{"AadhaarValid", aadhaarNumber, "234123412346", true},
                    IdCase{"AadhaarValidOther", aadhaarNumber, "499187654323", true},
                    IdCase{"AadhaarWrongCheck", aadhaarNumber, "234123412347", false},
                    IdCase{"AadhaarStartingWithOne", aadhaarNumber, "123412341234", false},
                    IdCase{"CpfValid", brazilianCpf, "11144477735", true},
                    IdCase{"CpfValidOther", brazilianCpf, "52998224725", true},
                    IdCase{"CpfFirstCheckWrong", brazilianCpf, "11144477745", false},
                    IdCase{"CpfSecondCheckWrong", brazilianCpf, "11144477736", false},
                    IdCase{"CpfOneDigitRepeated", brazilianCpf, "11111111111", false},
                    IdCase{"BsnValid", dutchBsn, "111222333", true},
                    IdCase{"BsnValidOther", dutchBsn, "123456782", true},
                    IdCase{"BsnFailingElevenTest", dutchBsn, "123456789", false},
                    IdCase{"BsnAllZeros", dutchBsn, "000000000", false},
                    IdCase{"TaxIdValid", germanTaxId, "86095742719", true},
                    IdCase{"TaxIdDigitThreeTimesApart", germanTaxId, "65929970489", true},
                    IdCase{"TaxIdWrongCheck", germanTaxId, "86095742718", false},
                    IdCase{"TaxIdLeadingZero", germanTaxId, "06095742719", false},
                    IdCase{"TaxIdNoDigitRepeated", germanTaxId, "12345678903", false},
                    IdCase{"TaxIdTwoDigitsRepeated", germanTaxId, "11223456785", false},
                    IdCase{"TaxIdDigitThreeTimesInARow", germanTaxId, "11123456786", false}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace tarven
